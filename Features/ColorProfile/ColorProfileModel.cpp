/*
 * Holds what the service last reported: the custom profiles by display and one picker list. A call
 * to set asks for the change, records whether it was refused and reads the result back through
 * refresh, so the cached choice comes from the service and not from the request.
 */
#include "Features/ColorProfile/ColorProfileModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

ColorProfileModel::ColorProfileModel(ColorProfileService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), clock_(clock) {}

std::optional<FileURL> ColorProfileModel::custom(DisplayID display) const {
  const auto it = custom_.find(display);
  if (it == custom_.end()) return std::nullopt;
  return it->second;
}

void ColorProfileModel::refresh(DisplayID display) {
  CustomProfiles custom = custom_;
  if (auto current = service_.customProfile(display)) {
    custom.insert_or_assign(display, std::move(*current));
  } else {
    custom.erase(display);
  }
  assignIfChanged(custom_, std::move(custom), [&] { emit customChanged(); });
  // This has to follow the update of custom_, because the list is built with the display's current
  // custom profile. The local variable has been moved from and hides the method's name, hence
  // this->.
  auto items = ColorProfile::pickerItems(service_.installedProfiles(), this->custom(display));
  assignIfChanged(profiles_, std::move(items), [&] { emit profilesChanged(); });
}

void ColorProfileModel::set(const std::optional<FileURL>& profile, DisplayID display) {
  const bool accepted = service_.setProfile(profile, display);
  assignIfChanged(failed_, !accepted, [&] { emit failedChanged(); });
  refresh(display);
  if (accepted) profileChanged();
}

void ColorProfileModel::profileChanged() {
  // Replacing the handle cancels the run still pending; the model's end cancels the last one.
  pendingReapply_ = clock_.schedule(reapplyDelay, [this] {
    if (onChange) onChange();
  });
}

}  // namespace tarnivox
