#!/usr/bin/env python3
"""Maps a window that says it is the desktop of a desktop environment
(_NET_WM_WINDOW_TYPE_DESKTOP, WM_CLASS "xfdesktop"/"Xfdesktop"), as
xfdesktop's would be, and keeps it until killed. For the measurement
scripts: a desktop that draws icons, without installing one."""
import ctypes
import signal
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 320, 200, 0, 0, 0)
atom = lambda name: x.XInternAtom(display, name, 0)
desktop = (ctypes.c_ulong * 1)(atom(b"_NET_WM_WINDOW_TYPE_DESKTOP"))
x.XChangeProperty(display, window, atom(b"_NET_WM_WINDOW_TYPE"), atom(b"ATOM"), 32, 0,
                  desktop, 1)
klass = b"xfdesktop\0Xfdesktop\0"
x.XChangeProperty(display, window, atom(b"WM_CLASS"), atom(b"STRING"), 8, 0, klass, len(klass))
x.XMapWindow(display, window)
x.XFlush(display)
print(window, flush=True)
signal.sigwait({signal.SIGTERM, signal.SIGINT})
