#!/usr/bin/python3
"""Prints, one line each, the accessible-name changes that AT-SPI delivers, as a screen
reader gets them: role, then the object's name at that moment. Runs for SECONDS.
Usage: atspi_listen.py SECONDS"""
import sys

import pyatspi
from gi.repository import GLib


def heard(event):
    try:
        role = event.source.getRoleName()
        name = event.source.name
    except Exception:  # the object may already be gone
        return
    print(f"{role}\t{name!r}", flush=True)


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
print("listening", flush=True)
GLib.timeout_add_seconds(int(sys.argv[1]), lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
