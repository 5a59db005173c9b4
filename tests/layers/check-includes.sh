#!/bin/sh
# Fails when a folder of src/ includes a header of a folder above it. The
# layers, bottom to top; a folder may include its own headers and those of
# any layer below its own, never one beside or above it.
set -eu
src=${1:?usage: check-includes.sh <src folder>}

layer_of() {
    case $1 in
        model) echo 0 ;;
        seams) echo 1 ;;
        platform) echo 2 ;;
        storage | monitors | context | integrations) echo 3 ;;
        preferences) echo 4 ;;
        wallpaper) echo 5 ;;
        pet) echo 6 ;;
        settings) echo 7 ;;
        app) echo 8 ;;
        *) echo "" ;;
    esac
}

status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    own=$(layer_of "$folder")
    if [ -z "$own" ]; then
        echo "src/$folder: a folder that is no layer; add it to $0 and the README"
        status=1
        continue
    fi
    # Every quoted include naming a folder, as file:line:folder.
    hits=$(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[A-Za-z_]+/' "$dir" |
        sed -E 's/#[[:space:]]*include[[:space:]]+"//; s|/$||; s/:[[:space:]]*/:/2') || true
    for hit in $hits; do
        used=${hit##*:}
        where=${hit%:*}
        [ "$used" = "$folder" ] && continue
        theirs=$(layer_of "$used")
        if [ -z "$theirs" ] || [ "$theirs" -ge "$own" ]; then
            echo "${where#"$src"/}: src/$folder includes src/$used"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "every folder of $src includes only its own and lower layers"
exit $status
