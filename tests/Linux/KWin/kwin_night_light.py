'''A stand-in for KWin's colour temperature on the session bus (python3-dbusmock template).

KWin before Plasma 6: org.kde.kwin.ColorCorrect at /ColorCorrect. With the parameter
"night_light" true, also Plasma 6's org.kde.KWin.NightLight at /org/kde/KWin/NightLight. Both
take preview(temperature) and stopPreview() and answer nothing; the test reads the calls each
object received.
'''

BUS_NAME = 'org.kde.KWin'
MAIN_OBJ = '/ColorCorrect'
MAIN_IFACE = 'org.kde.kwin.ColorCorrect'
SYSTEM_BUS = False

METHODS = [('preview', 'u', '', ''), ('stopPreview', '', '', '')]


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, METHODS)
    if parameters.get('night_light', False):
        mock.AddObject('/org/kde/KWin/NightLight', 'org.kde.KWin.NightLight', {}, METHODS)
