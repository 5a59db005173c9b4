#pragma once

// The generated client side of every protocol the backend speaks. The layer
// shell names an argument `namespace`, a keyword of C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace layer_namespace
#include <wlr-layer-shell-unstable-v1-client.h>
#undef namespace
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <ext-idle-notify-v1-client.h>
#include <fractional-scale-v1-client.h>
#include <kde-idle-client.h>
#include <viewporter-client.h>
#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client.h>
#include <xdg-output-unstable-v1-client.h>
