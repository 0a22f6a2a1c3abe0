"""A small X client that drops files on a window by the XDND protocol (version 5), as a file
manager does: enter, position, drop, then it hands over the file list as text/uri-list."""

import ctypes
import ctypes.util
import time
from urllib.parse import quote

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11'))

Atom = ctypes.c_ulong
Window = ctypes.c_ulong

ClientMessage = 33
SelectionRequest = 30
SelectionNotify = 31
PropModeReplace = 0
XA_ATOM = 4


class ClientMessageData(ctypes.Union):
    _fields_ = [('b', ctypes.c_char * 20), ('s', ctypes.c_short * 10), ('l', ctypes.c_long * 5)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', Window), ('message_type', Atom),
                ('format', ctypes.c_int), ('data', ClientMessageData)]


class XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('owner', Window), ('requestor', Window), ('selection', Atom),
                ('target', Atom), ('property', Atom), ('time', ctypes.c_ulong)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('requestor', Window), ('selection', Atom), ('target', Atom),
                ('property', Atom), ('time', ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [('type', ctypes.c_int), ('xclient', XClientMessageEvent),
                ('xselectionrequest', XSelectionRequestEvent), ('xselection', XSelectionEvent),
                ('pad', ctypes.c_long * 24)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = Window
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, ctypes.c_ulong]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x11.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
                                ctypes.c_char_p, ctypes.c_int]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, Window]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def drop_files(target, paths, x, y, timeout=10.0):
    """Drops `paths` on the X window `target` at root position (x, y). Returns True when the
    target accepted the drop and said it has finished with it."""
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError('cannot open the X display')
    try:
        def atom(name):
            return x11.XInternAtom(display, name.encode(), 0)

        source = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
        uri_list = atom('text/uri-list')
        selection = atom('XdndSelection')
        x11.XSetSelectionOwner(display, selection, source, 0)

        def send(name, *longs):
            event = XEvent()
            event.xclient.type = ClientMessage
            event.xclient.window = target
            event.xclient.message_type = atom(name)
            event.xclient.format = 32
            for i, value in enumerate(longs):
                event.xclient.data.l[i] = value
            x11.XSendEvent(display, target, 0, 0, ctypes.byref(event))
            x11.XFlush(display)

        payload = ''.join('file://' + quote(p) + '\r\n' for p in paths).encode()
        send('XdndEnter', source, 5 << 24, uri_list)
        send('XdndPosition', source, 0, (x << 16) | y, 0, atom('XdndActionCopy'))

        accepted = dropped = finished = False
        deadline = time.monotonic() + timeout
        while not finished and time.monotonic() < deadline:
            if not x11.XPending(display):
                time.sleep(0.02)
                continue
            event = XEvent()
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == ClientMessage and event.xclient.message_type == atom('XdndStatus'):
                accepted = bool(event.xclient.data.l[1] & 1)
                if not dropped:
                    dropped = True
                    if accepted:
                        send('XdndDrop', source, 0, 0)
                    else:
                        send('XdndLeave', source, 0)
                        break
            elif event.type == ClientMessage and event.xclient.message_type == atom('XdndFinished'):
                finished = True
            elif event.type == SelectionRequest:
                request = event.xselectionrequest
                reply = XEvent()
                reply.xselection.type = SelectionNotify
                reply.xselection.requestor = request.requestor
                reply.xselection.selection = request.selection
                reply.xselection.target = request.target
                reply.xselection.time = request.time
                reply.xselection.property = request.property
                if request.target == uri_list:
                    x11.XChangeProperty(display, request.requestor, request.property, uri_list, 8,
                                        PropModeReplace, payload, len(payload))
                elif request.target == atom('TARGETS'):
                    targets = (Atom * 1)(uri_list)
                    x11.XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                                        PropModeReplace, ctypes.cast(targets, ctypes.c_char_p), 1)
                else:
                    reply.xselection.property = 0
                x11.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(reply))
                x11.XFlush(display)
        x11.XDestroyWindow(display, source)
        return accepted and finished
    finally:
        x11.XCloseDisplay(display)
