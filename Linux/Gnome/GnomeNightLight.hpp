#pragma once
// Night Shift on GNOME is GNOME's own Night Light: the system-colour service over GNOME's settings
// (org.gnome.settings-daemon.plugins.color, read and written through GIO's GSettings, which GNOME
// Settings and the desktop's quick switch use too) and what GNOME's colour daemon says of it on
// the session bus (GnomeColorDaemon). GIO is opened at first use; without it, without the schema
// (or any of its keys), or where GIO keeps settings only in memory, Night Shift reads as absent.
//
// - On now: the daemon's NightLightActive where it answers; else Night Light is switched on and the
//   clock is within its schedule.
// - The switch is Night Light's own switch (night-light-enabled): GNOME's user expects Tarnivox's
//   Night Shift switch to be the one their desktop shows. Switching on outside the schedule arms
//   Night Light as GNOME's switch does: the screens warm when the schedule begins (Night Shift
//   reads as off until then), and the user's schedule is never moved to force it on now. Switching
//   on also takes back an "off until tomorrow" where the daemon answers.
// - The warmth is night-light-temperature, through the same curve as the colour temperature over
//   the gamma ramps (6500 K at strength 0 down to 1900 K at 1), within the temperatures GNOME takes
//   (1000 to 10000 K); a temperature outside the curve reads as its nearer end.
// - The schedule: sunset to sunrise when night-light-schedule-automatic, else the hours from
//   night-light-schedule-from to night-light-schedule-to (hours after midnight) in minutes. GNOME
//   has no "by hand only" schedule; equal hours, which it takes as the whole day (Night Light then
//   follows its switch alone), read as `off`.
// - No True Tone or grayscale switch here: both read as absent and refuse changes.
//
// Nothing is written unless a setter is called, and a setter writes only what differs. Nothing is
// kept between readings, so a change made in GNOME Settings shows at the next reading. Main thread
// only.

#include <QDBusConnection>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class GnomeColorDaemon;

class GnomeNightLight : public SystemColorService {
 public:
  static constexpr char schema[] = "org.gnome.settings-daemon.plugins.color";
  // The colour temperatures GNOME's colour daemon takes, in kelvin.
  static constexpr std::uint32_t coolestKelvin = 10000;
  static constexpr std::uint32_t warmestKelvin = 1000;

  // `bus`: the session bus on which GNOME's colour daemon answers. GIO reaches GNOME's settings on
  // its own connection to the session bus. `clock` gives the time of day for the schedule.
  GnomeNightLight(QDBusConnection bus, Clock& clock);
  ~GnomeNightLight() override;
  GnomeNightLight(const GnomeNightLight&) = delete;
  GnomeNightLight& operator=(const GnomeNightLight&) = delete;

  // The temperature written for a strength (limited to 0...1), and the strength read from one.
  static std::uint32_t temperature(double strength);
  static double strength(std::uint32_t kelvin);
  // The schedule of the settings (hours after midnight).
  static NightShiftState::Schedule schedule(bool automatic, double from, double to);
  // Whether `minute` (after midnight) lies in the hours from `from` to `to`, across midnight when
  // `to` comes first; equal hours are the whole day, as GNOME takes them.
  static bool withinHours(int minute, double from, double to);

  std::optional<NightShiftState> nightShift() const override;
  bool setNightShift(bool on) override;
  bool setNightShiftStrength(double strength) override;
  std::optional<bool> trueTone() const override { return std::nullopt; }
  bool setTrueTone(bool) override;
  std::optional<bool> grayscale() const override { return std::nullopt; }
  // No grayscale switch: false at once.
  bool setGrayscale(bool) override { return false; }

 private:
  struct Settings;
  struct Values;

  // GNOME's settings, opened by the first call; nothing when Night Light is not offered.
  Settings* settings() const;
  std::optional<Values> read() const;
  bool isOnNow(const Values& values) const;
  bool report(bool accepted, std::string_view change) const;

  Clock& clock_;
  std::unique_ptr<GnomeColorDaemon> daemon_;
  mutable std::unique_ptr<Settings> settings_;
  mutable bool opened_ = false;
  mutable bool unreadableSaid_ = false;
  bool wrote_ = false;
  Logger logger_{"SystemColor"};
};

}  // namespace tarnivox
