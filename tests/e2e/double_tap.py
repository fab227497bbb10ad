#!/usr/bin/env python3
"""Presses Enter twice, 40 ms apart, as one player's bouncing finger does, through the
XTEST extension, and tells whether the X server took both presses within half a second.
The time is measured from just before the first press to the answer of a round trip
made after the second, which the server gives once it has handled both: their time
stamps lie in between. A busy machine may stretch that; the status then says so.
Usage: double_tap.py   (status 0: a double tap; 3: too slow to tell)"""
import ctypes
import ctypes.util
import sys
import time

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open display")
RETURN = xlib.XKeysymToKeycode(display, 0xFF0D)
xlib.XSync(display, 0)

start = time.monotonic()
for press in range(2):
    if press:
        time.sleep(0.04)
    xtst.XTestFakeKeyEvent(display, RETURN, 1, 0)
    xtst.XTestFakeKeyEvent(display, RETURN, 0, 0)
    xlib.XFlush(display)
xlib.XSync(display, 0)
took = time.monotonic() - start
xlib.XCloseDisplay(display)
print(f"double tap: {took * 1000:.0f} ms")
sys.exit(0 if took < 0.5 else 3)
