#pragma once
// Night colour on KDE Plasma: the system-colour service's Night Shift through KWin's own colour
// temperature on the session bus: `preview(temperature)` shows the warmth of the strength (6500 K
// at 0 down to 1900 K at 1, as on X11) until `stopPreview()` gives the screens back to KWin's own
// night colour. Plasma 6 names it org.kde.KWin.NightLight at /org/kde/KWin/NightLight; earlier
// KWins org.kde.kwin.ColorCorrect at /ColorCorrect. Which one this KWin has is asked once, by
// introspecting the newer path without waiting; calls wanted before the answer are sent after it,
// in order. KDE's settings file is never written. Every call is sent without waiting on the main
// thread; a refusal is logged once and makes the feature read as absent. While a warmth is shown a marker file in the
// runtime folder says so, so that the next start gives the screens back after a crash; the quit
// gives them back (`restore`, waiting at most `quitBound`). Night colour has no True Tone or
// grayscale switch here.

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Linux/Common/BusAccess.hpp"

namespace tarnivox {

class KWinNightColor : public SystemColorService {
 public:
  static constexpr char service[] = "org.kde.KWin";
  static constexpr char path[] = "/ColorCorrect";
  static constexpr char interface[] = "org.kde.kwin.ColorCorrect";
  static constexpr char nightLightPath[] = "/org/kde/KWin/NightLight";
  static constexpr char nightLightInterface[] = "org.kde.KWin.NightLight";
  static constexpr std::chrono::milliseconds quitBound{1000};

  // `bus`: the session bus's address, empty for the real one. `runtimeFolder` holds the marker.
  KWinNightColor(const QString& bus, std::filesystem::path runtimeFolder);
  ~KWinNightColor() override;

  // The temperature shown for a strength (limited to 0...1), in kelvin.
  static unsigned temperature(double strength);

  std::optional<NightShiftState> nightShift() const override;
  bool setNightShift(bool on) override;
  bool setNightShiftStrength(double strength) override;
  std::optional<bool> trueTone() const override { return std::nullopt; }
  bool setTrueTone(bool) override { return false; }
  std::optional<bool> grayscale() const override { return std::nullopt; }
  bool setGrayscale(bool) override { return false; }

  // Gives the screens back to KWin now, if this run shows a warmth; at quit.
  void restore();

  // Which of KWin's interfaces the calls go to; `unknown` until KWin answered the question.
  enum class Interface { unknown, nightLight, colorCorrect };
  Interface interfaceInUse() const { return interface_; }
  // The interface an introspection of the newer path names: the newer one where its XML has it.
  static Interface interfaceOf(const QDBusMessage& introspection);

 private:
  struct Call {
    QString method;
    QVariantList arguments;
  };
  void send(const QString& method, const QVariantList& arguments);
  void dispatch(const Call& call);
  QDBusMessage callTo(Interface target, const QString& method) const;
  void learnt(Interface found);
  std::filesystem::path marker() const { return runtimeFolder_ / "kwin-night-colour"; }

  OwnBusConnection bus_;
  QObject calls_;  // the calls under way, dropped with the service
  std::filesystem::path runtimeFolder_;
  Interface interface_ = Interface::unknown;
  std::vector<Call> waiting_;  // until the interface is known
  bool refused_ = false;
  bool on_ = false;
  double strength_ = 0.5;
  Logger logger_{"SystemColor"};
};

}  // namespace tarnivox
