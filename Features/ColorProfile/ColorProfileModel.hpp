#pragma once
// A display's colour profile: lists the installed display profiles, reads the display's custom
// profile back from the system and puts another one (or the display's default) on it. The
// system keeps the choice; this model remembers nothing across launches. Half a second after
// every accepted change it runs `onChange`, through which software dimming is written again.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QObject>

#include "Entities/ColorAdjust/ColorProfile.hpp"
#include "Entities/Common/FileURL.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

using CustomProfiles = std::map<DisplayID, FileURL>;

class ColorProfileModel : public QObject {
  Q_OBJECT

 public:
  ColorProfileModel(ColorProfileService& service, Clock& clock, QObject* parent = nullptr);

  // The picker's items for the display refreshed last; one list for the whole application.
  const std::vector<ColorProfile>& profiles() const { return profiles_; }
  // The custom profile of every refreshed display that has one.
  const CustomProfiles& custom() const { return custom_; }
  std::optional<FileURL> custom(DisplayID display) const;
  // Whether the last profile change was refused; stays until the next accepted change.
  bool failed() const { return failed_; }

  // Reads the display's custom profile and the installed profiles again.
  void refresh(DisplayID display);
  // Puts the profile on the display (nothing: its default profile), then reads it back.
  void set(const std::optional<FileURL>& profile, DisplayID display);
  // Runs `onChange` half a second from now; a run still pending is replaced.
  void profileChanged();

  // Run half a second after the last of a burst of profile changes.
  std::function<void()> onChange;

  static constexpr Duration reapplyDelay = std::chrono::milliseconds(500);

 signals:
  void profilesChanged();
  void customChanged();
  void failedChanged();

 private:
  ColorProfileService& service_;
  Clock& clock_;
  std::vector<ColorProfile> profiles_;
  CustomProfiles custom_;
  bool failed_ = false;
  Timer pendingReapply_;
};

}  // namespace tarnivox
