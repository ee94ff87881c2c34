#pragma once
// Mutter's screen casts on the session bus (org.gnome.Mutter.ScreenCast): a session made with
// CreateSession, a virtual monitor's stream in it (RecordVirtual) or a monitor's picture
// (RecordMonitor), started with Start; the stream
// names its PipeWire node in PipeWireStreamAdded, and Stop ends the session and its monitor. A
// session also ends when the client that made it leaves the bus.

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

namespace tarnivox::MutterScreenCast {

inline constexpr char service[] = "org.gnome.Mutter.ScreenCast";
inline constexpr char path[] = "/org/gnome/Mutter/ScreenCast";
inline constexpr char interface[] = "org.gnome.Mutter.ScreenCast";
inline constexpr char sessionInterface[] = "org.gnome.Mutter.ScreenCast.Session";
inline constexpr char streamInterface[] = "org.gnome.Mutter.ScreenCast.Stream";
// Mutter's answer to one call of ours is quick; one that takes this long will not come.
inline constexpr int callTimeoutMs = 10000;

// A call's object path, or why there is none ("org.gnome…Error: message").
struct PathAnswer {
  QString path;
  QString error;
};

QCoro::Task<PathAnswer> createSession(QDBusConnection bus);
// A virtual monitor's stream, its pointer drawn into the picture, counted as one of the
// machine's own monitors rather than a remote one.
QCoro::Task<PathAnswer> recordVirtual(QDBusConnection bus, QString session);
// The picture of the monitor on `connector`, the pointer drawn in or left out.
QCoro::Task<PathAnswer> recordMonitor(QDBusConnection bus, QString session, QString connector, bool drawsPointer);
// Empty when started, else why not.
QCoro::Task<QString> start(QDBusConnection bus, QString session);
// Ends the session without waiting for Mutter's answer.
void stop(QDBusConnection bus, const QString& session);

}  // namespace tarnivox::MutterScreenCast
