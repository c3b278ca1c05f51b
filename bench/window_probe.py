#!/usr/bin/python3
"""Measures the desktop program from outside, through the X server.

    window_probe.py mapped NAME TIMEOUT
        Waits until a top-level window whose name contains NAME is mapped;
        prints the milliseconds from the probe's start.
    window_probe.py clipboard SECONDS
        Asks the CLIPBOARD's owner for its text again and again for SECONDS
        and prints how long each answer took: the longest, the 99th
        percentile and the median, in milliseconds. An owner that is busy
        answers late: the longest answer bounds its longest busy stretch.
"""
import sys
import time

from Xlib import X, display


def window_name(d, window):
    try:
        name = window.get_full_property(d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING'))
        if name:
            return name.value.decode('utf-8', 'replace')
        return window.get_wm_name() or ''
    except Exception:
        return ''


def names_below(d, window, depth=2):
    found = [window_name(d, window)]
    if depth:
        try:
            for child in window.query_tree().children:
                found += names_below(d, child, depth - 1)
        except Exception:
            pass
    return found


def mapped(name, timeout):
    start = time.monotonic()
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.flush()
    while time.monotonic() - start < timeout:
        while d.pending_events():
            event = d.next_event()
            if event.type == X.MapNotify and any(name in n for n in names_below(d, event.window)):
                print('%.1f' % ((time.monotonic() - start) * 1000))
                return 0
        time.sleep(0.001)
    return 1


def clipboard(seconds):
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    selection, target, prop = d.intern_atom('CLIPBOARD'), d.intern_atom('UTF8_STRING'), d.intern_atom('PROBE')
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        asked = time.monotonic()
        window.convert_selection(selection, target, prop, X.CurrentTime)
        d.flush()
        while True:
            event = d.next_event()
            if event.type == X.SelectionNotify:
                break
        times.append((time.monotonic() - asked) * 1000)
        time.sleep(0.002)
    times.sort()
    print('answers=%d longest=%.1f p99=%.1f median=%.1f' %
          (len(times), times[-1], times[int(len(times) * 0.99)], times[len(times) // 2]))
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'mapped':
        sys.exit(mapped(sys.argv[2], float(sys.argv[3])))
    sys.exit(clipboard(float(sys.argv[2])))
