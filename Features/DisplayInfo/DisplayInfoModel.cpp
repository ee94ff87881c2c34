/*
 * Keeps hardware details and link data per display, so the getters answer from memory without
 * asking the service. Loading a display fills both caches together, and a change of displays
 * renews those loaded before. The report bypasses the caches and queries the service afresh.
 */
#include "Features/DisplayInfo/DisplayInfoModel.hpp"

#include <algorithm>
#include <vector>

#include "Entities/Display/DisplayReport.hpp"

namespace tarnivox {

DisplayInfoModel::DisplayInfoModel(DisplayInfoService& service, DisplayRepository& repository, Host host,
                                   QObject* parent)
    : QObject(parent), service_(service), repository_(repository), host_(std::move(host)) {}

// An empty result means either that the display was not loaded or that the service had nothing.
std::optional<DisplayHardwareInfo> DisplayInfoModel::info(DisplayID display) const {
  const auto it = cache_.find(display);
  return it == cache_.end() ? std::nullopt : it->second;
}

std::optional<DisplayLink> DisplayInfoModel::link(DisplayID display) const {
  const auto it = links_.find(display);
  return it == links_.end() ? std::nullopt : it->second;
}

std::optional<DisplayLink> DisplayInfoModel::readLink(DisplayID display) const {
  // Starting from an empty link lets a colour mode alone count as link data when the service has
  // none.
  auto link = service_.link(display).value_or(DisplayLink{});
  // The signal's colour mode comes from the signal-format model, never from the registry.
  link.colorMode = colorMode ? colorMode(display) : std::nullopt;
  if (link.isEmpty()) return std::nullopt;
  return link;
}

void DisplayInfoModel::read(DisplayID display) {
  cache_[display] = service_.info(display);
  links_[display] = readLink(display);
}

void DisplayInfoModel::load(DisplayID display) {
  // An empty answer is cached too, so it is not asked for again until the displays change.
  if (cache_.contains(display)) return;
  read(display);
  emit changed();
}

void DisplayInfoModel::displaysChanged() {
  // The ids are saved before the caches are cleared. With 1 and 2 loaded and 2 and 3 now present,
  // only 2 is read again; 3 waits for load.
  std::vector<DisplayID> wasRead;
  for (const auto& [display, info] : cache_) wasRead.push_back(display);
  cache_.clear();
  links_.clear();
  for (const auto& display : repository_.displays())
    if (std::find(wasRead.begin(), wasRead.end(), display.id()) != wasRead.end()) read(display.id());
  emit changed();
}

// Covers displays that were never loaded, and leaves the caches as they are.
std::string DisplayInfoModel::report() const {
  std::vector<DisplayReport::Entry> entries;
  for (const auto& display : repository_.displays()) {
    entries.push_back(DisplayReport::Entry{display, repository_.hardwareKey(display.id()), service_.info(display.id()),
                                           readLink(display.id()), repository_.modes(display.id())});
  }
  return DisplayReport::text(entries, applicationLine(host_.version, host_.build), host_.systemName,
                             host_.systemVersion);
}

std::string DisplayInfoModel::applicationLine(const std::optional<std::string>& version,
                                              const std::optional<std::string>& build) {
  // Version "2.1" and build "45" give "2.1 build 45"; with one missing, the other stands alone.
  if (version && build) return *version + " build " + *build;
  if (version) return *version;
  if (build) return *build;
  return {};
}

}  // namespace tarnivox
