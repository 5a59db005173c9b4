#!/bin/sh
# Tesk loads libcurl, and all the TLS and authentication libraries behind it,
# with its first web request: none of them is mapped when it starts.
#   check-start-libraries.sh PATH-TO-TESK
set -eu
libraries=$(ldd "$1")
if printf '%s\n' "$libraries" | grep -E 'lib(curl|ssl|gnutls|krb5|ldap)[-.]'; then
    echo "$1 maps the libraries above at start" >&2
    exit 1
fi
echo "$1 maps $(printf '%s\n' "$libraries" | wc -l) libraries at start, none of them for the web"
