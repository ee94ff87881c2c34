'''A stand-in for GNOME's compositor's display configuration (python3-dbusmock template).

What a headless Mutter cannot show: one monitor, DP-1, with an EDID-less identity, three modes
(3840x2160 at scales 1, 1.5 and 2, 2560x1440 at 1 and 2, 1920x1080 with no scales named) in the
logical layout mode. Parameters: "allowed" (ApplyMonitorsConfigAllowed, default true) and "stale" (how many
ApplyMonitorsConfig calls to refuse as built on stale information first, default 0). A taken
configuration becomes the state, with the serial one higher, as Mutter does.
'''

import dbus

BUS_NAME = 'org.gnome.Mutter.DisplayConfig'
MAIN_OBJ = '/org/gnome/Mutter/DisplayConfig'
MAIN_IFACE = 'org.gnome.Mutter.DisplayConfig'
SYSTEM_BUS = False

MODES = [('3840x2160@60.000', 3840, 2160, [1.0, 1.5, 2.0]),
         ('2560x1440@60.000', 2560, 1440, [1.0, 2.0]),
         ('1920x1080@60.000', 1920, 1080, [])]
IDENTITY = ('DP-1', 'GSM', 'LG Ultra HD', '0x0001a2b3')


def state(mock):
    modes = [(mode_id, w, h, 60.0, 1.5 if w == 3840 else 1.0, dbus.Array(scales, signature='d'),
              dbus.Dictionary({'is-current': mode_id == mock.current_mode,
                               'is-preferred': w == 3840}, signature='sv'))
             for (mode_id, w, h, scales) in MODES]
    monitors = [(IDENTITY, dbus.Array(modes, signature='(siiddada{sv})'),
                 dbus.Dictionary({'display-name': 'LG Electronics 27"', 'is-builtin': False}, signature='sv'))]
    logical = [(0, 0, mock.current_scale, dbus.UInt32(0), True, [IDENTITY], dbus.Dictionary({}, signature='sv'))]
    return (dbus.UInt32(mock.serial), dbus.Array(monitors, signature='((ssss)a(siiddada{sv})a{sv})'),
            dbus.Array(logical, signature='(iiduba(ssss)a{sv})'),
            dbus.Dictionary({'layout-mode': dbus.UInt32(1)}, signature='sv'))


def load(mock, parameters):
    mock.serial = 1
    mock.current_mode = '3840x2160@60.000'
    mock.current_scale = 1.5
    mock.stale_left = parameters.get('stale', 0)
    mock.state = lambda: state(mock)
    mock.AddProperty(MAIN_IFACE, 'ApplyMonitorsConfigAllowed', dbus.Boolean(parameters.get('allowed', True)))
    mock.AddProperty(MAIN_IFACE, 'PowerSaveMode', dbus.Int32(0))
    mock.AddMethod(MAIN_IFACE, 'GetCurrentState', '', 'ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}',
                   'ret = self.state()')
    mock.AddMethod(MAIN_IFACE, 'ApplyMonitorsConfig', 'uua(iiduba(ssa{sv}))a{sv}', '',
                   '''
if self.stale_left > 0:
    self.stale_left -= 1
    self.serial += 1
    raise dbus.exceptions.DBusException('The requested configuration is based on stale information',
                                        name='org.freedesktop.DBus.Error.AccessDenied')
if args[0] != self.serial:
    raise dbus.exceptions.DBusException('The requested configuration is based on stale information',
                                        name='org.freedesktop.DBus.Error.AccessDenied')
logical = args[2][0]
self.current_scale = float(logical[2])
self.current_mode = str(logical[5][0][1])
self.serial += 1
self.EmitSignal('org.gnome.Mutter.DisplayConfig', 'MonitorsChanged', '', [])
''')
