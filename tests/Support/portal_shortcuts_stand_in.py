# The GlobalShortcuts part of the portal's stand-in (portal_stand_in.py, run first): a portal
# without it offers no global shortcuts. BindShortcuts answers with self.bind_code.
SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'
self.AddMethod(SHORTCUTS, 'CreateSession', 'a{sv}', 'o', 'ret = self.create_session(args[0])')
self.AddMethod(SHORTCUTS, 'BindShortcuts', 'oa(sa{sv})sa{sv}', 'o', 'ret = self.respond(args[3], self.bind_code, {})')
self.AddProperty(SHORTCUTS, 'version', dbus.UInt32(1))
