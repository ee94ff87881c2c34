# The desktop portal's stand-in (org.freedesktop.portal.Desktop) for the tests: the ScreenCast and
# GlobalShortcuts methods on python3-dbusmock's object at /org/freedesktop/portal/desktop, run
# through its "Exec" method (PortalStandIn.hpp). Each method that asks the user makes the Request
# object at the path the handle_token names and emits its Response at once, unless the test holds
# Start's (self.hold) to answer later with answer_held(). The test sets what the answers hold:
#   self.sender         the client's unique bus name (the Request paths are made from it)
#   self.start_code     Start's response code (0 granted, 1 refused, 2 ended)
#   self.streams        [(node, (x, y), (width, height))]
#   self.next_tokens    the restore tokens Start gives, one per start
#   self.pipewire       the PipeWire socket OpenPipeWireRemote connects to ('' : a socket that
#                       leads nowhere)
#   self.bind_code      BindShortcuts' response code
import socket

REQUEST = 'org.freedesktop.portal.Request'
SESSION = 'org.freedesktop.portal.Session'
SCREEN_CAST = 'org.freedesktop.portal.ScreenCast'
SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'

self.sender = ''
self.start_code = 0
self.streams = []
self.next_tokens = []
self.pipewire = ''
self.bind_code = 0
self.hold = False
self.held = []
self.sessions = []


def handle(kind, token):
    return '/org/freedesktop/portal/desktop/%s/%s/%s' % (kind, self.sender.lstrip(':').replace('.', '_'), token)


def respond(options, code, results, hold=False):
    path = handle('request', options['handle_token'])
    if path not in objects:
        self.AddObject(path, REQUEST, {}, [('Close', '', '', '')])
    response = (path, dbus.UInt32(code), dbus.Dictionary(results, signature='sv'))
    if hold:
        self.held.append(response)
    else:
        emit(response)
    return dbus.ObjectPath(path)


def emit(response):
    path, code, results = response
    objects[path].EmitSignal(REQUEST, 'Response', 'ua{sv}', [code, results])


def answer_held():
    held, self.held = self.held, []
    for response in held:
        emit(response)


def create_session(options):
    path = handle('session', options['session_handle_token'])
    if path not in objects:
        self.AddObject(path, SESSION, {}, [('Close', '', '', '')])
    self.sessions.append(path)
    return respond(options, 0, {'session_handle': path})


def start(session, parent, options):
    results = {}
    if self.start_code == 0:
        results['streams'] = dbus.Array(
            [dbus.Struct((dbus.UInt32(node),
                          dbus.Dictionary({'position': dbus.Struct(at, signature='ii'),
                                           'size': dbus.Struct(size, signature='ii')}, signature='sv')),
                         signature='ua{sv}') for node, at, size in self.streams],
            signature='(ua{sv})')
        if self.next_tokens:
            results['restore_token'] = self.next_tokens.pop(0)
    return respond(options, self.start_code, results, self.hold)


def open_pipewire_remote(session, options):
    if self.pipewire:
        connected = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connected.connect(self.pipewire)
    else:
        connected, other = socket.socketpair()
        self.nowhere = other
    fd = dbus.types.UnixFd(connected)
    connected.close()
    return fd


self.create_session = create_session
self.start = start
self.open_pipewire_remote = open_pipewire_remote
self.respond = respond
self.answer_held = answer_held

self.AddMethod(SCREEN_CAST, 'CreateSession', 'a{sv}', 'o', 'ret = self.create_session(args[0])')
self.AddMethod(SCREEN_CAST, 'SelectSources', 'oa{sv}', 'o', 'ret = self.respond(args[1], 0, {})')
self.AddMethod(SCREEN_CAST, 'Start', 'osa{sv}', 'o', 'ret = self.start(*args)')
self.AddMethod(SCREEN_CAST, 'OpenPipeWireRemote', 'oa{sv}', 'h', 'ret = self.open_pipewire_remote(*args)')
self.AddProperty(SCREEN_CAST, 'version', dbus.UInt32(4))
self.AddProperty(SCREEN_CAST, 'AvailableSourceTypes', dbus.UInt32(1))
self.AddProperty(SCREEN_CAST, 'AvailableCursorModes', dbus.UInt32(3))
