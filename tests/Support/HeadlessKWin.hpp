#pragma once
// A KWin of the test's own: `kwin_wayland --virtual` with two 1920×1080 outputs ("Virtual-0" at
// 0, 0 and "Virtual-1" right of it), on a Wayland socket of its own name in a 0700 runtime folder
// of its own, with a fresh home, inside a private session bus (dbus-run-session), drawing with
// QPainter. Debian's /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that
// containers and CI machines lack, so exec'ing it fails with "Operation not permitted": the
// fixture copies the binary into its temporary folder under the same name `kwin_wayland` (the
// name matters to its platform plugin) and runs the copy. Ready when the socket answers and
// `kscreen-doctor -o` lists both outputs (with XWayland, once KWin listens on an X display too:
// KWin starts XWayland itself when the first X client comes). `isRunning()` is false when KWin or
// dbus-run-session is missing (the tests that need it then skip, saying why) or did not start
// (they fail).
//
// Expectations are read back with `kscreen-doctor -o` (`outputs()`), the compositor's own view
// through libkscreen, never through Tarnivox's model. One per test suite: it takes a few seconds.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace tarnivox::testing {

class HeadlessKWin {
 public:
  // One output as `kscreen-doctor -o` shows it.
  struct Output {
    int id = 0;
    QString name;
    bool enabled = false;
    int priority = 0;
    QStringList modes;  // "1920x1080@60"
    QString currentMode;
    int x = 0, y = 0, width = 0, height = 0;  // the geometry, in logical pixels
    double scale = 0;
    int rotation = 0;  // libkscreen's: 1 none, 2 left (a quarter turn anticlockwise), 4 inverted, 8 right
    int overscan = 0;
    QString rgbRange;
  };

  struct Options {
    // KWin starts XWayland (`--xwayland`): `x11Display()` and `xauthority()` name it.
    bool xwayland = false;
  };
  explicit HeadlessKWin(Options options);
  HeadlessKWin() : HeadlessKWin(Options{}) {}
  ~HeadlessKWin();
  HeadlessKWin(const HeadlessKWin&) = delete;
  HeadlessKWin& operator=(const HeadlessKWin&) = delete;

  bool isRunning() const { return running_; }
  // Whether kwin_wayland, dbus-run-session and kscreen-doctor are installed.
  bool isInstalled() const { return installed_; }
  const std::string& whyNotRunning() const { return why_; }
  // The socket's absolute path: what WAYLAND_DISPLAY names for a client.
  QString socket() const;
  // The private session bus KWin runs on (its night colour is there).
  const QString& busAddress() const { return busAddress_; }
  // KWin's runtime folder (XDG_RUNTIME_DIR), where it looks for the session's PipeWire daemon.
  QString runtimeDir() const;
  // The folder KWin looks in for the desktop entries of the programs it trusts
  // ($HOME/.local/share/applications of its fresh home).
  QString applicationsDir() const;
  // XWayland's display (":2") and its authority file, once KWin started it; empty without.
  const QString& x11Display() const { return x11Display_; }
  const QString& xauthority() const { return xauthority_; }
  // The environment of an X client of KWin's XWayland: DISPLAY and XAUTHORITY.
  QProcessEnvironment x11ClientEnvironment() const;
  // KWin's colour temperature now (org.kde.kwin.ColorCorrect's currentTemperature, through gdbus).
  std::optional<unsigned> colourTemperature() const;
  // The environment of a client of this KWin: WAYLAND_DISPLAY, QT_QPA_PLATFORM=wayland.
  QProcessEnvironment clientEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

  // `kscreen-doctor` with these arguments; its standard output without colours, or nothing when
  // it failed.
  std::optional<QString> kscreenDoctor(const QStringList& arguments) const;
  // The outputs as `kscreen-doctor -o` lists them; nothing when it failed.
  std::optional<std::vector<Output>> outputs() const;
  std::optional<Output> output(const QString& name) const;
  // Puts both outputs back as KWin made them (on, side by side, scale 1, not turned, Virtual-0
  // first), through kscreen-doctor; whether it could.
  bool reset() const;
  static std::vector<Output> parse(const QString& listing);

 private:
  QTemporaryDir folder_;
  QProcess session_;
  QString socketName_;

  qint64 kwinPid_ = 0;
  QString busAddress_;
  QString x11Display_;
  QString xauthority_;
  bool installed_ = false;
  bool running_ = false;
  std::string why_;
};

// A test suite's one KWin, made before its first test and stopped after its last; a test skips,
// saying why, where a program it needs is not installed, and fails where KWin did not start.
template <class Base = ::testing::Test>
class WithHeadlessKWin : public Base {
 protected:
  static void SetUpTestSuite() { kwin = new HeadlessKWin; }
  static void TearDownTestSuite() {
    delete kwin;
    kwin = nullptr;
  }
  void SetUp() override {
    if (!kwin->isInstalled()) GTEST_SKIP() << kwin->whyNotRunning();
    // Installed but not running is a failure, never a skip.
    ASSERT_TRUE(kwin->isRunning()) << kwin->whyNotRunning();
    Base::SetUp();
  }
  static inline HeadlessKWin* kwin = nullptr;
};

}  // namespace tarnivox::testing
