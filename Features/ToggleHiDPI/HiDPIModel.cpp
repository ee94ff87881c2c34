/*
 * Gives a display HiDPI by creating a virtual screen, the backing, and making the display mirror
 * it. set() serves requests and reconcile() follows displays that leave and return; both turn
 * HiDPI on through enable(), which marks the hardware key busy while it waits. What is on now is
 * kept by DisplayID, what is stored by hardware key. setScale() switches the backing's mode and
 * leaves the change pending until keepScale() or revertScale() settles it. Coroutines look state
 * up again after a wait, because other calls may have changed it.
 */
#include "Features/ToggleHiDPI/HiDPIModel.hpp"

#include <algorithm>
#include <exception>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

namespace {

const QString unreadableModesText = QStringLiteral("Не удалось прочитать разрешение экрана");
const QString mirroredText = QStringLiteral(
    "Экран уже зеркалирует другой. Выключите зеркалирование на «Столе» и включите HiDPI снова.");
const QString enableFailedText = QStringLiteral("Не удалось включить HiDPI");
const QString reconnectedText =
    QStringLiteral("Экран переподключился, как только включился HiDPI. На таком экране HiDPI не держится.");
const QString scaleFailedText = QStringLiteral("Не удалось поменять масштаб");

// Zero and negative sides fail as well as oversized ones, so the doubling and the pixel products
// elsewhere work on bounded numbers.
bool sidesFit(std::int64_t width, std::int64_t height) {
  return width >= 1 && width <= HiDPIModel::largestSide && height >= 1 && height <= HiDPIModel::largestSide;
}

// The pixels a custom resolution asks of the backing.
PixelSize backingPixels(const CustomResolution& resolution) {
  // 1600 × 900 with HiDPI asks for 3200 × 1800 pixels; without it, for 1600 × 900.
  const std::int64_t factor = resolution.hiDPI ? 2 : 1;
  return {resolution.width * factor, resolution.height * factor};
}

}  // namespace

Json HiDPIModel::Saved::toJson() const {
  Json object = Json::object();
  object["config"] = config.toJson();
  json::putOptional(object, "previousModeID", previousModeID);
  if (scale) object["scale"] = scale->toJson();
  return object;
}

// An exception from here costs one record: the constructor catches it per key and goes on with the
// next.
HiDPIModel::Saved HiDPIModel::Saved::fromJson(const Json& value) {
  return {VirtualScreenConfig::fromJson(json::required<Json>(value, "config")),
          json::optional<std::int32_t>(value, "previousModeID"),
          json::optional<PixelSize>(value, "scale")};
}

// Only fills the maps. Stored HiDPI comes back on later, when reconcile() sees the display.
HiDPIModel::HiDPIModel(VirtualDisplayService& service, DisplayRepository& repository, SettingsStore& defaults,
                       Clock& clock, QObject* parent)
    : QObject(parent), service_(service), repository_(repository), defaults_(defaults), clock_(clock) {
  // Whole maps that do not read count as nothing stored; within one, a record that does not
  // read, or whose sizes would overflow size arithmetic, is dropped by itself.
  if (const auto stored = defaults_.jsonData(savedKey); stored && stored->is_object()) {
    for (const auto& [key, value] : stored->items()) {
      try {
        auto record = Saved::fromJson(value);
        // Only the scale is dropped; the rest of the record stays, so HiDPI still comes back for
        // this display.
        if (record.scale && !sidesFit(record.scale->width, record.scale->height)) {
          log_.error("Dropped the kept scale {}×{} of {}: a side is outside 1…65535", record.scale->width,
                     record.scale->height, key);
          record.scale.reset();
        }
        saved_.insert_or_assign(key, std::move(record));
      } catch (const std::exception& error) {
        log_.error("Skipped the saved HiDPI record of {}: {}", key, error.what());
      }
    }
  }
  if (const auto stored = defaults_.jsonData(customResolutionsKey); stored && stored->is_object()) {
    for (const auto& [key, value] : stored->items()) {
      if (!value.is_array()) continue;
      std::vector<CustomResolution> list;
      for (const auto& element : value) {
        try {
          const auto resolution = CustomResolution::fromJson(element);
          if (!sidesFit(resolution.width, resolution.height)) {
            log_.error("Dropped the custom resolution {}×{} of {}: a side is outside 1…65535", resolution.width,
                       resolution.height, key);
            continue;
          }
          // Keeps the first of equal sizes, the same rule that addCustom() applies to new ones.
          if (std::find(list.begin(), list.end(), resolution) == list.end()) list.push_back(resolution);
        } catch (const std::exception& error) {
          log_.error("Skipped a custom resolution of {}: {}", key, error.what());
        }
      }
      if (!list.empty()) customResolutions_.insert_or_assign(key, std::move(list));
    }
  }
}

// Coroutines that are still waiting hold their own copy of the alive_ pointer, which outlives the
// model, and read this flag before they touch members again.
HiDPIModel::~HiDPIModel() { *alive_ = false; }

// A display whose HiDPI is on is accepted before its groups are looked at, so they cannot withdraw
// the offer. For others the empty check matters: none_of() is true for an empty list, and a
// display without groups would be offered HiDPI.
bool HiDPIModel::offers(const Display& display, const std::vector<ResolutionGroup>& groups) const {
  if (!service_.makesBackings() || display.isBuiltIn() || service_.isVirtual(display.id())) return false;
  if (active_.contains(display.id())) return true;
  return !groups.empty() && std::none_of(groups.begin(), groups.end(), [](const auto& g) { return g.isHiDPI; });
}

bool HiDPIModel::isBacking(DisplayID id) const {
  // active_ is keyed by the physical display, so finding a backing takes a search through the
  // entries.
  return std::any_of(active_.begin(), active_.end(), [&](const auto& entry) { return entry.second.virtualID == id; });
}

// Filled by reconcile(), so a backing just created has no entry here until a display list
// containing it has been passed in.
std::optional<Display> HiDPIModel::backingDisplay(DisplayID id) const {
  const auto it = backingDisplays_.find(id);
  if (it == backingDisplays_.end()) return std::nullopt;
  return it->second;
}

// Accepts either id of a pair. For a backing it gives the key of the physical display behind it,
// so both ids lead to the same stored sizes.
std::string HiDPIModel::physicalKey(DisplayID id) const {
  for (const auto& [physical, entry] : active_)
    if (entry.virtualID == id) return entry.key;
  return repository_.hardwareKey(id);
}

// Emits only on a real change: clearing a missing error or setting the same text again stays
// silent.
void HiDPIModel::setError(DisplayID id, std::optional<QString> text) {
  const auto it = errors_.find(id);
  if (!text) {
    if (it == errors_.end()) return;
    errors_.erase(it);
  } else {
    if (it != errors_.end() && it->second == *text) return;
    errors_.insert_or_assign(id, *text);
  }
  emit errorsChanged();
}

void HiDPIModel::fail(DisplayID id, const std::string& key, const QString& text) {
  // A key in failed_ is passed over by reconcile(), which would otherwise retry with each display
  // update. An explicit set() lifts the block.
  failed_.insert(key);
  setError(id, text);
}

void HiDPIModel::eraseActive(DisplayID id) {
  if (active_.erase(id) > 0) emit activeChanged();
}

QCoro::Task<void> HiDPIModel::set(bool on, Display display) {
  const std::string key = repository_.hardwareKey(display.id());
  // While enable() waits, a request only records what is wanted last. Off and then on during one
  // wait leaves no cancellation, and HiDPI stays on.
  if (busy_.contains(key)) {
    if (on)
      cancelled_.erase(key);
    else
      cancelled_.insert(key);
    co_return;
  }
  // An explicit request starts afresh: the old error goes, and so does the block on automatic
  // re-applying.
  setError(display.id(), std::nullopt);
  failed_.erase(key);
  if (on)
    co_await enable(display, key);
  else
    disable(display.id());
}

// Checks the display, creates the backing, waits for it to settle and only then starts mirroring.
// The display and key are taken by value because the coroutine outlives the caller's variables,
// such as the loop locals in reconcile(). Failures are reported through fail(), not to the caller.
QCoro::Task<void> HiDPIModel::enable(Display display, std::string key, bool reapplied) {
  const DisplayID id = display.id();
  if (active_.contains(id) || busy_.contains(key)) co_return;
  if (service_.isVirtual(id)) {
    log_.notice("HiDPI skipped on display {}: it is one of our virtual displays", id);
    co_return;
  }
  if (!service_.makesBackings()) {
    const auto reason = service_.unavailableReason();
    fail(id, key,
         QString::fromStdString(reason.empty() ? std::string(VirtualDisplayService::generalUnavailableReason) : reason));
    co_return;
  }
  const auto usable = [&] {
    auto modes = repository_.modes(id);
    std::erase_if(modes, [](const DisplayMode& mode) { return !mode.isUsableForDesktop; });
    return modes;
  };
  const auto modes = usable();
  if (modes.empty()) {
    fail(id, key, unreadableModesText);
    co_return;
  }
  // The usable mode with the most pixels counts as the native size; of equal ones the first is
  // taken.
  const auto largest = std::max_element(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    return a.pixelWidth * a.pixelHeight < b.pixelWidth * b.pixelHeight;
  });
  const PixelSize native{largest->pixelWidth, largest->pixelHeight};

  // A stored record is reused whole, which keeps the mode to return to and the kept scale. A new
  // one notes the mode the display is in now, before mirroring changes it.
  Saved record = [&] {
    if (const auto it = saved_.find(key); it != saved_.end()) return it->second;
    return Saved{VirtualScreenConfig::hiDPIBacking(native, display.name() + " HiDPI", key),
                 display.currentMode() ? std::optional(display.currentMode()->id) : std::nullopt, std::nullopt};
  }();
  // The rates are collected anew even for a stored record, and only from modes of the native size.
  // Native modes at 60 and 120 Hz give those two, while a smaller mode at 75 Hz adds nothing.
  std::vector<double> rates;
  for (const auto& mode : usable())
    if (mode.pixelWidth == native.width && mode.pixelHeight == native.height) rates.push_back(mode.refreshRate);
  record.config.setRefreshRates(rates);

  // Decided before anything is created, so a refusal has nothing to undo.
  switch (service_.mirrorState(id).hiDPIDecision(record.config.serialNum())) {
    case MirrorState::HiDPIDecision::proceed:
      break;
    // The display still mirrors a backing that is gone. It has to be released first; if that
    // fails, HiDPI is not attempted.
    case MirrorState::HiDPIDecision::recover:
      log_.notice("Display {} is left mirroring a dead HiDPI backing; unmirroring it", id);
      try {
        service_.mirror(id, std::nullopt);
      } catch (const std::exception& error) {
        log_.error("Unmirror stale display {} failed: {}", id, error.what());
        fail(id, key, enableFailedText);
        co_return;
      }
      break;
    case MirrorState::HiDPIDecision::refuse:
      fail(id, key, mirroredText);
      co_return;
  }

  // From here on set() only flips the cancel flag and reconcile() leaves the display alone. The
  // exits below that find the model alive remove the key again; a leftover would block later
  // requests.
  busy_.insert(key);
  // The extra modes go to the service only. The record is stored without them, and withExtras()
  // works them out again when needed.
  const VirtualScreenConfig config = withExtras(record.config, key);
  // Shared by a failed create and a failed mirror; in the first case there is no active entry yet
  // and eraseActive() does nothing. The stored record stays, while failed_ holds off automatic
  // retries.
  const auto giveUp = [&](const std::exception& error) {
    log_.error("HiDPI on for display {} failed: {}", id, error.what());
    service_.destroy(config.id());
    eraseActive(id);
    fail(id, key, enableFailedText);
    busy_.erase(key);
    cancelled_.erase(key);
  };
  DisplayID backing = 0;
  try {
    backing = service_.create(config);
  } catch (const std::exception& error) {
    giveUp(error);
    co_return;
  }
  // Entered before the wait, so that isBacking() already knows the virtual display. The time is
  // what reconcile() later compares with shortestStay.
  active_.insert_or_assign(id, Active{key, config.id(), backing, clock_.monotonicNow()});
  emit activeChanged();

  // The copy is taken before the wait; afterwards the member itself may be gone.
  const auto alive = alive_;
  co_await clock_.sleep(settleWait);
  if (!*alive) co_return;

  // Looked up again, since tearDown() may have emptied the map during the wait. The id comparison
  // also rejects an entry that belongs to a different backing.
  const auto current = active_.find(id);
  if (cancelled_.contains(key) || current == active_.end() || current->second.virtualID != backing) {
    log_.notice("HiDPI on for display {} cancelled", id);
    service_.destroy(config.id());
    eraseActive(id);
    // A cancellation is a request for off, so the stored record goes too. If only the entry
    // vanished, as on quitting, the record stays for the next start.
    if (cancelled_.contains(key) && saved_.erase(key) > 0) {
      emit savedChanged();
      save();
    }
    busy_.erase(key);
    cancelled_.erase(key);
    co_return;
  }
  try {
    service_.mirror(id, backing);
  } catch (const std::exception& error) {
    giveUp(error);
    co_return;
  }
  // Stored only after mirroring has succeeded, so a first attempt that fails is not re-applied
  // later.
  saved_.insert_or_assign(key, record);
  emit savedChanged();
  save();
  log_.notice("HiDPI on for display {} via virtual {}", id, backing);
  // A re-application has its own callback; without one, onApplied is not called in its place.
  if (reapplied) {
    if (onReapplied) onReapplied();
  } else if (onApplied) {
    onApplied();
  }
  busy_.erase(key);
  cancelled_.erase(key);
}

void HiDPIModel::disable(DisplayID id) {
  const auto it = active_.find(id);
  if (it == active_.end()) return;
  // Copied because the entry is erased first, so slots of activeChanged already see HiDPI as off.
  const Active entry = it->second;
  active_.erase(it);
  emit activeChanged();
  // A change pending on this display ends with its backing; one on another display goes on.
  if (pendingScale_ && pendingScale_->display == id) stopScaleCountdown();
  if (backingDisplays_.erase(id) > 0) emit backingDisplaysChanged();
  // Mirroring ends before the backing is destroyed. If that fails, the backing is destroyed all
  // the same.
  try {
    service_.mirror(id, std::nullopt);
  } catch (const std::exception& error) {
    log_.error("Unmirror display {} failed: {}", id, error.what());
  }
  service_.destroy(entry.configID);
  // Keeps the record's content after it leaves the map, since the earlier mode is restored from it
  // below.
  std::optional<Saved> removed;
  if (const auto record = saved_.find(entry.key); record != saved_.end()) {
    removed = record->second;
    saved_.erase(record);
    emit savedChanged();
  }
  // The remembered id is searched for in the current mode list. If it is no longer there, the
  // display keeps whatever mode it has.
  if (removed && removed->previousModeID) {
    const auto modes = repository_.modes(id);
    const auto mode = std::find_if(modes.begin(), modes.end(),
                                   [&](const DisplayMode& m) { return m.id == *removed->previousModeID; });
    if (mode != modes.end()) {
      try {
        repository_.apply(*mode, id);
      } catch (const std::exception& error) {
        log_.error("Restore mode {} on display {} failed: {}", mode->id, id, error.what());
      }
    }
  }
  save();
  if (onApplied) onApplied();
}

// Works in three passes: drop backings of displays that left, match the remaining ones with the
// list, then re-apply stored HiDPI. Dropping comes first so that the later passes see an
// up-to-date active_.
void HiDPIModel::reconcile(const std::vector<Display>& displays, Instant now) {
  std::set<DisplayID> online;
  for (const auto& display : displays) online.insert(display.id());

  // Goes through a copy, because eraseActive() changes the map. Busy keys are left to enable(),
  // which tidies up after its own wait.
  for (const auto& [id, entry] : std::map(active_)) {
    if (online.contains(id) || busy_.contains(entry.key)) continue;
    service_.destroy(entry.configID);
    eraseActive(id);
    // Leaving this soon after switching on counts as caused by HiDPI. The record is erased so that
    // the display does not loop between reconnecting and re-applying.
    if (now - entry.since < shortestStay) {
      log_.error("Display {} left right after HiDPI went on; HiDPI stays off for {}", id, entry.key);
      fail(id, entry.key, reconnectedText);
      if (saved_.erase(entry.key) > 0) {
        emit savedChanged();
        save();
      }
    } else {
      // The stored record is kept here, and the last pass brings HiDPI back once the display is
      // listed again.
      log_.notice("Display {} left; dropped its HiDPI backing {} until it returns", id, entry.virtualID);
    }
  }

  // Built anew and compared as a whole, so the signal also fires when a listed backing has
  // changed, not just when one appears or goes.
  std::map<DisplayID, Display> backings;
  for (const auto& [id, entry] : active_) {
    const DisplayID backing = entry.virtualID;
    const auto listed =
        std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.id() == backing; });
    if (listed != displays.end()) backings.insert_or_assign(id, *listed);
  }
  if (backings != backingDisplays_) {
    backingDisplays_ = std::move(backings);
    emit backingDisplaysChanged();
  }

  // The tasks are not awaited: each runs up to its first wait and then returns to this loop. By
  // then its key is in busy_, so the next reconcile() does not start it twice.
  for (const auto& display : displays) {
    if (active_.contains(display.id()) || service_.isVirtual(display.id())) continue;
    const std::string key = repository_.hardwareKey(display.id());
    if (!saved_.contains(key) || busy_.contains(key) || failed_.contains(key)) continue;
    log_.notice("Re-applying HiDPI on display {} ({})", display.id(), key);
    (void)enable(display, key, true);
  }
}

// Releases displays and destroys backings but leaves saved_ alone, so HiDPI returns at the next
// start. A failed release does not stop the rest.
void HiDPIModel::tearDown() {
  stopScaleCountdown();
  for (const auto& [id, entry] : active_) {
    try {
      service_.mirror(id, std::nullopt);
    } catch (const std::exception& error) {
      log_.error("Unmirror display {} on quit failed: {}", id, error.what());
    }
    service_.destroy(entry.configID);
  }
  if (!active_.empty()) {
    active_.clear();
    emit activeChanged();
  }
  if (!backingDisplays_.empty()) {
    backingDisplays_.clear();
    emit backingDisplaysChanged();
  }
}

// Writes the whole map each time. A failure is only logged, and the state in memory stays as it
// is.
void HiDPIModel::save() {
  try {
    Json object = Json::object();
    // HiDPI that came on for a change still waiting to be kept is not remembered yet.
    for (const auto& [key, record] : saved_)
      if (key != unconfirmedOn_) object[key] = record.toJson();
    defaults_.setJsonData(savedKey, object);
  } catch (const std::exception& error) {
    log_.error("Save HiDPI state failed: {}", error.what());
  }
}

// Collects the pixel sizes the backing must offer beyond its base config: the kept scale, a
// pending target and the custom sizes. The list is replaced as a whole, so a size that has left
// its source disappears with the next refreshModes().
VirtualScreenConfig HiDPIModel::withExtras(VirtualScreenConfig config, const std::string& key) const {
  std::vector<PixelSize> extras;
  if (const auto record = saved_.find(key); record != saved_.end() && record->second.scale)
    extras.push_back(*record->second.scale);
  if (pendingScale_) {
    // The pending change is stored by display id, so its key comes from the active entry; another
    // display's target is not added.
    const auto entry = active_.find(pendingScale_->display);
    if (entry != active_.end() && entry->second.key == key) extras.push_back(backingPixels(pendingScale_->target));
  }
  if (const auto customs = customResolutions_.find(key); customs != customResolutions_.end())
    for (const auto& resolution : customs->second) extras.push_back(backingPixels(resolution));
  config.setExtraModes(std::move(extras));
  return config;
}

// Must follow a change to a source of withExtras() while HiDPI is on. Without an active entry or a
// stored record there is nothing to update.
void HiDPIModel::refreshModes(DisplayID id) {
  const auto entry = active_.find(id);
  if (entry == active_.end()) return;
  const auto record = saved_.find(entry->second.key);
  if (record == saved_.end()) return;
  try {
    service_.updateModes(withExtras(record->second.config, entry->second.key));
  } catch (const std::exception& error) {
    log_.error("Update modes of backing for display {} failed: {}", id, error.what());
  }
}

// Custom resolutions.

std::vector<CustomResolution> HiDPIModel::customResolutions(DisplayID id) const {
  // The id may be the physical display's or its backing's; physicalKey() maps both to one list.
  const auto it = customResolutions_.find(physicalKey(id));
  return it == customResolutions_.end() ? std::vector<CustomResolution>{} : it->second;
}

// The size is stored before HiDPI is turned on, so enable() already finds it when it builds the
// backing's modes. A duplicate returns early and does not turn HiDPI on.
QCoro::Task<void> HiDPIModel::addCustom(CustomResolution resolution, Display display) {
  const std::string key = repository_.hardwareKey(display.id());
  auto& list = customResolutions_[key];
  if (std::find(list.begin(), list.end(), resolution) != list.end()) co_return;
  list.push_back(resolution);
  emit customResolutionsChanged();
  saveCustoms();
  if (active_.contains(display.id())) {
    refreshModes(display.id());
    co_return;
  }
  co_await set(true, display);
}

// Unlike addCustom(), this never switches HiDPI: removing the last size leaves it as it is.
void HiDPIModel::removeCustom(const CustomResolution& resolution, DisplayID id) {
  const std::string key = physicalKey(id);
  if (const auto it = customResolutions_.find(key); it != customResolutions_.end()) {
    if (std::erase(it->second, resolution) > 0) emit customResolutionsChanged();
    if (it->second.empty()) customResolutions_.erase(it);
  }
  saveCustoms();
  // Searched by key, since the id passed in may be the backing's while refreshModes() needs the
  // physical one.
  const auto entry = std::find_if(active_.begin(), active_.end(), [&](const auto& e) { return e.second.key == key; });
  if (entry != active_.end()) refreshModes(entry->first);
}

void HiDPIModel::saveCustoms() {
  try {
    Json object = Json::object();
    for (const auto& [key, list] : customResolutions_) {
      Json array = Json::array();
      for (const auto& resolution : list) array.push_back(resolution.toJson());
      object[key] = std::move(array);
    }
    defaults_.setJsonData(customResolutionsKey, object);
  } catch (const std::exception& error) {
    log_.error("Save custom resolutions failed: {}", error.what());
  }
}

// Smooth scale.

std::optional<SmoothScale> HiDPIModel::smoothScale(const Display& display,
                                                   const std::vector<ResolutionGroup>& groups) const {
  // The range is derived from the native size, with the largest backing twice that on each side.
  if (!offers(display, groups)) return std::nullopt;
  PixelSize native;
  if (const auto record = saved_.find(repository_.hardwareKey(display.id())); record != saved_.end()) {
    // The backing's config is twice the native size, so a stored 5120 × 2880 gives 2560 × 1440.
    // The mode list is read only when there is no record.
    native = {record->second.config.width() / 2, record->second.config.height() / 2};
  } else {
    std::optional<DisplayMode> largest;
    for (const auto& mode : repository_.modes(display.id()))
      if (mode.isUsableForDesktop &&
          (!largest || mode.pixelWidth * mode.pixelHeight > largest->pixelWidth * largest->pixelHeight))
        largest = mode;
    if (!largest) return std::nullopt;
    native = {largest->pixelWidth, largest->pixelHeight};
  }
  if (native.width < 1 || native.height < 1) return std::nullopt;
  return SmoothScale{native, {native.width * 2, native.height * 2}};
}

// Turns HiDPI on if needed, notes where the change started, switches the backing and then waits
// for the change to be kept. With confirmed set there is no countdown. The steps that follow a
// wait check first that the model and the HiDPI entry still exist.
QCoro::Task<void> HiDPIModel::setScale(std::int64_t width, Display display, std::vector<ResolutionGroup> groups,
                                       bool confirmed) {
  const auto scale = smoothScale(display, groups);
  if (!scale) co_return;
  const DisplayID id = display.id();
  const auto alive = alive_;
  bool turnedOn = false;
  if (!active_.contains(id)) {
    co_await set(true, display);
    // set() returns nothing, so a failure or a cancellation shows only as a missing entry.
    if (!*alive || !active_.contains(id)) co_return;
    turnedOn = true;
  }
  const CustomResolution target = scale->resolution(width);
  const bool ownPending = pendingScale_ && pendingScale_->display == id;
  // A second change before the first was kept still goes back to where the first started.
  if (ownPending) turnedOn = pendingScale_->turnedOn;
  // Going from A to B and then to C before B is kept leaves A as the size to return to.
  const auto previous = ownPending ? pendingScale_->previous : currentResolution(active_.at(id).virtualID);
  // With HiDPI just turned on, the size the backing came up with is part of the change: it waits
  // to be kept like any other.
  if (previous && *previous == target && !turnedOn) {
    // Back to the size from before this display's change: that change goes back. A change of
    // another display is not this request's to undo.
    if (ownPending) co_await revertScale();
    co_return;
  }
  // Only one change waits for confirmation: another display's goes back before this one starts,
  // rather than staying on screen with nobody asked to keep it.
  if (pendingScale_ && pendingScale_->display != id) {
    co_await revertScale();
    if (!*alive || !active_.contains(id)) co_return;
  }
  // Stops the old countdown, so that it cannot revert the new change early.
  stopScaleCountdown();
  setError(id, std::nullopt);
  setPendingScale(PendingScale{id, target, previous, confirmSeconds, turnedOn});
  // HiDPI that came on for this change is remembered only once the change is kept.
  if (turnedOn) {
    unconfirmedOn_ = active_.at(id).key;
    save();
  }
  // The pending change is already set at this point, which is how withExtras() gets the target
  // into the backing's modes before the switch.
  const bool ok = co_await switchBacking(id, target);
  if (!*alive) co_return;
  if (!ok) {
    const bool undo = pendingScale_ && pendingScale_->display == id && pendingScale_->turnedOn;
    setPendingScale(std::nullopt);
    // HiDPI that came on only for this change goes off again if the size could not be set.
    if (undo) {
      disable(id);
      co_return;
    }
    // With nothing pending any more, this withdraws the failed target from the backing's modes.
    refreshModes(id);
    co_return;
  }
  // A later request may have taken the pending change over while the backing switched.
  if (!pendingScale_ || pendingScale_->display != id || pendingScale_->target != target) co_return;
  if (confirmed)
    keepScale();
  else
    scheduleCountdownTick(id);
}

// Offers the modes, waits, then looks for the target among those the backing really lists. Returns
// false when the entry or the model is gone, no mode matches or applying fails; the last two also
// set the error line.
QCoro::Task<bool> HiDPIModel::switchBacking(DisplayID id, CustomResolution target) {
  refreshModes(id);
  const auto entry = active_.find(id);
  if (entry == active_.end()) co_return false;
  const DisplayID backing = entry->second.virtualID;
  const auto alive = alive_;
  co_await clock_.sleep(switchWait);
  if (!*alive) co_return false;

  std::vector<DisplayMode> candidates;
  for (const auto& mode : repository_.modes(backing))
    if (mode.isUsableForDesktop && mode.width == target.width && mode.height == target.height &&
        mode.isHiDPI() == target.hiDPI)
      candidates.push_back(mode);
  // The backing's present refresh rate is preferred. At 60 Hz, a 60 Hz candidate beats a 120 Hz
  // one listed earlier; if none matches, the first is used.
  std::optional<double> rate;
  for (const auto& listed : repository_.displays())
    if (listed.id() == backing && listed.currentMode()) rate = listed.currentMode()->refreshRate;
  if (candidates.empty()) {
    log_.error("Backing of display {} offers no {}", id, target.id());
    setError(id, scaleFailedText);
    co_return false;
  }
  auto mode = std::find_if(candidates.begin(), candidates.end(),
                           [&](const DisplayMode& m) { return rate && m.refreshRate == *rate; });
  if (mode == candidates.end()) mode = candidates.begin();
  try {
    repository_.apply(*mode, backing);
  } catch (const std::exception& error) {
    log_.error("Switch backing of display {} to {} failed: {}", id, target.id(), error.what());
    setError(id, scaleFailedText);
    co_return false;
  }
  if (onApplied) onApplied();
  co_return true;
}

// Gives nothing while the backing is not listed or has no current mode; a change started then has
// no size to return to.
std::optional<CustomResolution> HiDPIModel::currentResolution(DisplayID backing) const {
  for (const auto& listed : repository_.displays()) {
    if (listed.id() != backing || !listed.currentMode()) continue;
    const auto& mode = *listed.currentMode();
    return CustomResolution{mode.width, mode.height, mode.isHiDPI()};
  }
  return std::nullopt;
}

void HiDPIModel::setPendingScale(std::optional<PendingScale> pending) {
  // Comes before the equality check, so the mark is dropped even when the pending value itself
  // does not change. From then on save() writes that key like the others.
  if (!pending || !pending->turnedOn) unconfirmedOn_.reset();
  if (pendingScale_ == pending) return;
  pendingScale_ = std::move(pending);
  emit pendingScaleChanged();
}

void HiDPIModel::stopScaleCountdown() {
  scaleCountdown_.reset();
  setPendingScale(std::nullopt);
}

// One call is one second; the callback schedules the next. With 2 seconds left, the first tick
// leaves 1 and goes on, the second reaches 0 and reverts. A tick for a display that no longer has
// the pending change does nothing.
void HiDPIModel::scheduleCountdownTick(DisplayID display) {
  scaleCountdown_ = clock_.schedule(std::chrono::seconds(1), [this, display] {
    if (!pendingScale_ || pendingScale_->display != display) return;
    auto pending = *pendingScale_;
    pending.secondsLeft = std::max(0, pending.secondsLeft - 1);
    setPendingScale(pending);
    if (pending.secondsLeft > 0)
      scheduleCountdownTick(display);
    else
      (void)revertScale();
  });
}

void HiDPIModel::keepScale() {
  // Copied, because stopScaleCountdown() clears the member. That call also lifts the unconfirmed
  // mark, so the save() below includes HiDPI that came on for this change.
  const auto pending = pendingScale_;
  const auto entry = pending ? active_.find(pending->display) : active_.end();
  stopScaleCountdown();
  if (entry == active_.end()) return;
  if (const auto record = saved_.find(entry->second.key); record != saved_.end()) {
    // Stored in pixels: a kept 1600 × 900 with HiDPI becomes 3200 × 1800.
    record->second.scale = backingPixels(pending->target);
    emit savedChanged();
  }
  save();
  // The size now comes from the record instead of the pending change, so the backing goes on
  // offering it.
  refreshModes(pending->display);
}

// Used by the countdown and by setScale(). A change that turned HiDPI on ends with HiDPI off;
// others switch back to the earlier size.
QCoro::Task<void> HiDPIModel::revertScale() {
  if (!pendingScale_) co_return;
  scaleCountdown_.reset();
  const PendingScale pending = *pendingScale_;
  if (pending.turnedOn) {
    // The change turned HiDPI on: going back is HiDPI off, with the display's own mode again.
    log_.notice("Scale of display {} not kept; HiDPI goes off again", pending.display);
    // Read before setPendingScale() resets it; the branch for a display that has left needs the
    // key.
    const auto key = unconfirmedOn_;
    setPendingScale(std::nullopt);
    if (active_.contains(pending.display)) {
      disable(pending.display);
    } else if (key && saved_.erase(*key) > 0) {
      // The display left meanwhile: HiDPI does not come back with it.
      emit savedChanged();
      save();
    }
    co_return;
  }
  const auto alive = alive_;
  // The change stays pending during the switch, so the backing still offers the size it is
  // leaving. Without an earlier size there is no switch, and the change is just cleared.
  if (pending.previous) {
    (void)co_await switchBacking(pending.display, *pending.previous);
    if (!*alive) co_return;
  }
  // A request made during the switch back has a change of its own pending by now.
  if (pendingScale_ && (pendingScale_->display != pending.display || pendingScale_->target != pending.target))
    co_return;
  // Cleared even if the switch back failed, so the request does not stay open; the refresh then
  // removes the rejected size.
  setPendingScale(std::nullopt);
  refreshModes(pending.display);
}

}  // namespace tarnivox
