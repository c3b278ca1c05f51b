#!/usr/bin/python3
"""Drops files on an X11 window the way a file manager does, through the XDND
protocol (version 5): enter, position with a proposed action, drop, and the
file list handed over as text/uri-list when the target asks for it.

    xdnd_drop.py WINDOW ACTION FILE...

WINDOW is the target's window id (decimal or 0x...), ACTION copy, move or
link. Prints the action the target accepted in its status and the one it
reports as done when finished ("accepted=copy finished=copy"); exits 1 when
the target refused the drop or did not answer.
"""
import sys
import time
from urllib.parse import quote

from Xlib import X, Xatom, display, protocol


def main():
    target_id = int(sys.argv[1], 0)
    proposed = sys.argv[2]
    files = sys.argv[3:]
    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    names = {atom('XdndActionCopy'): 'copy', atom('XdndActionMove'): 'move', atom('XdndActionLink'): 'link', 0: 'none'}
    uri_list = atom('text/uri-list')
    selection = atom('XdndSelection')
    payload = ''.join('file://' + quote(f) + '\r\n' for f in files).encode()

    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    # The actions the source offers, as file managers list them; the proposed
    # one goes with each position.
    source.change_property(atom('XdndActionList'), Xatom.ATOM, 32,
                           [atom('XdndActionCopy'), atom('XdndActionMove'), atom('XdndActionLink')])
    source.set_selection_owner(selection, X.CurrentTime)
    target = d.create_resource_object('window', target_id)
    geometry = target.get_geometry()
    where = root.translate_coords(target, geometry.width // 2, geometry.height // 2)
    x, y = where.x, where.y

    def send(kind, data):
        message = protocol.event.ClientMessage(window=target, client_type=atom(kind),
                                               data=(32, (source.id,) + tuple(data)))
        target.send_event(message, event_mask=X.NoEventMask)
        d.flush()

    def wait(kind, seconds=5):
        wanted = atom(kind)
        end = time.time() + seconds
        while time.time() < end:
            while d.pending_events():
                event = d.next_event()
                if event.type == X.SelectionRequest:
                    answer(event)
                elif event.type == X.ClientMessage and event.client_type == wanted:
                    return event.data[1]
            time.sleep(0.005)
        return None

    def answer(request):
        if request.target == uri_list:
            request.requestor.change_property(request.property, uri_list, 8, payload)
            prop = request.property
        else:
            prop = X.NONE
        notify = protocol.event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify)
        d.flush()

    send('XdndEnter', (5 << 24, uri_list, 0, 0))
    send('XdndPosition', (0, (x << 16) | y, X.CurrentTime, atom('XdndAction' + proposed.capitalize())))
    status = wait('XdndStatus')
    if status is None or not (status[1] & 1):
        send('XdndLeave', (0, 0, 0, 0))
        print('refused')
        return 1
    accepted = names.get(status[4], str(status[4]))
    send('XdndDrop', (0, X.CurrentTime, 0, 0))
    finished = wait('XdndFinished')
    if finished is None:
        print('accepted=%s finished=none' % accepted)
        return 1
    print('accepted=%s finished=%s' % (accepted, names.get(finished[2], str(finished[2]))))
    return 0


if __name__ == '__main__':
    sys.exit(main())
