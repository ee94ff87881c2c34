/*
 * Answers display queries and runs configuration transactions against the shared DeskState.
 * Queries about one display read under the desk's lock and give a fallback when it is not online.
 * A transaction goes from beginConfiguration through the configure calls, which check their
 * arguments and stage closures, to completeConfiguration or cancelConfiguration; the desk's
 * displays stay untouched until completion. Begin, the configure calls and complete ask for an
 * injected failure before doing their work, and the steps leave lines in the journal.
 */
#include "System/DisplayServer/DisplayServer.hpp"

#include <algorithm>
#include <string>

#include "System/DisplayServer/DesktopLayout.hpp"

namespace tarnivox {

namespace {

// Gives null for an unknown id and an offline display alike. The pointer leads into the desk, so
// it is good only while the desk's lock is held.
const Desk::Display* online(const Desk& desk, DisplayID id) {
  const auto* display = desk.display(id);
  return display && desk.isOnline(*display) ? display : nullptr;
}


}  // namespace

// Runs `read` under the desk's lock and returns its result by value, so nothing points into the
// desk afterwards. `read` must not call back into desk_, whose mutex is already held.
template <class T, class F>
T DisplayServer::fact(DisplayID id, T fallback, F&& read) const {
  return desk_.read([&](const Desk& desk) -> T {
    const auto* display = online(desk, id);
    return display ? read(desk, *display) : fallback;
  });
}

// With capacity 0 or null ids this only counts; otherwise the count is what was written. With
// three displays online, capacity 0 reports 3 and capacity 2 reports 2. Mirroring displays are
// listed too.
std::int32_t DisplayServer::onlineDisplayList(std::uint32_t capacity, DisplayID* ids, std::uint32_t* count) const {
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::onlineList)) return *failure;
  return desk_.read([&](const Desk& desk) {
    std::uint32_t written = 0;
    for (const auto& display : desk.displays) {
      if (!desk.isOnline(display)) continue;
      if (capacity == 0 || !ids) {
        ++written;
      } else if (written < capacity) {
        ids[written++] = display.id;
      }
    }
    if (count) *count = written;
    return DeskStatus::success;
  });
}

// Falls back to the first online display when none is marked main, and to 0 when none is online.
DisplayID DisplayServer::mainDisplay() const {
  return desk_.read([](const Desk& desk) -> DisplayID {
    DisplayID first = 0;
    for (const auto& display : desk.displays) {
      if (!desk.isOnline(display)) continue;
      if (display.main) return display.id;
      if (first == 0) first = display.id;
    }
    return first;
  });
}

std::uint32_t DisplayServer::vendorNumber(DisplayID id) const {
  return fact<std::uint32_t>(id, 0, [](const Desk&, const Desk::Display& d) { return d.vendor; });
}
std::uint32_t DisplayServer::modelNumber(DisplayID id) const {
  return fact<std::uint32_t>(id, 0, [](const Desk&, const Desk::Display& d) { return d.model; });
}
std::uint32_t DisplayServer::serialNumber(DisplayID id) const {
  return fact<std::uint32_t>(id, 0, [](const Desk&, const Desk::Display& d) { return d.serial; });
}
bool DisplayServer::isBuiltin(DisplayID id) const {
  return fact<bool>(id, false, [](const Desk&, const Desk::Display& d) { return d.builtIn; });
}
// The check for 0 matters when nothing is online: mainDisplay then gives 0, which would match.
bool DisplayServer::isMain(DisplayID id) const { return id != 0 && mainDisplay() == id; }
bool DisplayServer::isAsleep(DisplayID id) const {
  return fact<bool>(id, false, [](const Desk&, const Desk::Display& d) { return d.asleep; });
}
std::int32_t DisplayServer::displaysWithPoint(Point point, std::uint32_t capacity, DisplayID* ids,
                                             std::uint32_t* count) const {
  return desk_.read([&](const Desk& desk) {
    std::uint32_t written = 0;
    for (const auto& display : desk.displays) {
      // Mirroring displays are left out, so a master and its mirror at the same place give one id.
      if (!desk.isOnline(display) || display.mirrorOf != 0 || !display.bounds().contains(point)) continue;
      if (ids && written < capacity) ids[written] = display.id;
      // Null ids count every match. Unlike in onlineDisplayList, capacity 0 with a non-null ids
      // reports 0.
      if (!ids || written < capacity) ++written;
    }
    if (count) *count = written;
    return DeskStatus::success;
  });
}

Rect DisplayServer::bounds(DisplayID id) const {
  return fact<Rect>(id, Rect::zero(), [](const Desk&, const Desk::Display& d) { return d.bounds(); });
}
// Counts mirroring displays as well, so a point on a master and its equally placed mirror gives 2
// where displaysWithPoint gives 1.
std::uint32_t DisplayServer::displayCountAt(Point point) const {
  return desk_.read([&](const Desk& desk) {
    std::uint32_t count = 0;
    for (const auto& display : desk.displays)
      if (desk.isOnline(display) && display.bounds().contains(point)) ++count;
    return count;
  });
}
Size DisplayServer::screenSize(DisplayID id) const {
  return fact<Size>(id, Size{}, [](const Desk&, const Desk::Display& d) { return d.physicalSizeMM.value_or(Size{}); });
}
double DisplayServer::rotation(DisplayID id) const {
  return fact<double>(id, 0, [](const Desk&, const Desk::Display& d) { return static_cast<double>(d.rotation); });
}
DisplayID DisplayServer::mirrorsDisplay(DisplayID id) const {
  return fact<DisplayID>(id, 0, [](const Desk&, const Desk::Display& d) { return d.mirrorOf; });
}
// True for both sides: a display that mirrors another, and a master that at least one online
// display mirrors.
bool DisplayServer::isInMirrorSet(DisplayID id) const {
  return fact<bool>(id, false, [id](const Desk& desk, const Desk::Display& d) {
    if (d.mirrorOf != 0) return true;
    return std::any_of(desk.displays.begin(), desk.displays.end(),
                       [&](const Desk::Display& other) { return desk.isOnline(other) && other.mirrorOf == id; });
  });
}

// Nullopt means the display is not online; an online display without modes gives an empty list.
std::optional<std::vector<Desk::Mode>> DisplayServer::allModes(DisplayID id, bool withDuplicates) const {
  return desk_.read([&](const Desk& desk) -> std::optional<std::vector<Desk::Mode>> {
    const auto* display = online(desk, id);
    if (!display) return std::nullopt;
    std::vector<Desk::Mode> modes;
    for (const auto& mode : display->modes)
      if (withDuplicates || !mode.lowResolutionTwin) modes.push_back(mode);
    return modes;
  });
}

std::optional<Desk::Mode> DisplayServer::currentMode(DisplayID id) const {
  return desk_.read([&](const Desk& desk) -> std::optional<Desk::Mode> {
    const auto* display = online(desk, id);
    // An online display can lack a current mode, which gives nullopt just as an offline one does.
    const auto* mode = display ? display->current() : nullptr;
    if (!mode) return std::nullopt;
    return *mode;
  });
}

// Success alone does not promise a configuration, so callers must also check the optional. It is
// reset first, so a failed begin leaves no earlier handle in it.
std::int32_t DisplayServer::beginConfiguration(std::optional<DisplayConfiguration>& configuration) {
  configuration.reset();
  desk_.record("begin");
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::begin)) return *failure;
  if (desk_.beginGivesNoConfiguration()) return DeskStatus::success;
  configuration = DisplayConfiguration{desk_.openConfiguration()};
  return DeskStatus::success;
}

std::int32_t DisplayServer::configureMode(DisplayConfiguration configuration, DisplayID id, std::int32_t modeID) {
  desk_.record("configure mode " + std::to_string(id) + " " + std::to_string(modeID));
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::configureMode)) return *failure;
  // The mode is checked now, against the desk as it stands, so a bad id is refused here and not at
  // completion.
  const bool known = desk_.read([&](const Desk& desk) {
    const auto* display = online(desk, id);
    return display && std::any_of(display->modes.begin(), display->modes.end(),
                                  [&](const Desk::Mode& mode) { return mode.id == modeID; });
  });
  if (!known) return DeskStatus::illegalArgument;
  // Captures ids, not pointers: the closure runs at commit, when the display may be gone or the
  // list rebuilt. A mode already current adds no notice.
  const bool staged = desk_.stage(configuration.value, [id, modeID](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    if (!display || display->currentMode == modeID) return;
    display->currentMode = modeID;
    notices[id] |= ReconfigurationFlag::setMode;
  });
  // Staging fails when the configuration was never opened or has already been completed or
  // cancelled.
  return staged ? DeskStatus::success : DeskStatus::illegalArgument;
}

std::int32_t DisplayServer::configureOrigin(DisplayConfiguration configuration, DisplayID id, std::int32_t x,
                                            std::int32_t y) {
  desk_.record("configure origin " + std::to_string(id) + " (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::configureOrigin)) return *failure;
  if (!desk_.read([&](const Desk& desk) { return online(desk, id) != nullptr; })) return DeskStatus::illegalArgument;
  const Point origin{static_cast<double>(x), static_cast<double>(y)};
  const bool staged = desk_.stage(configuration.value, [id, origin](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    // An unchanged origin leaves the moved flag unset, which DesktopLayout::settle also reads to
    // tell which displays the transaction moved.
    if (!display || display->origin == origin) return;
    display->origin = origin;
    notices[id] |= ReconfigurationFlag::moved;
  });
  return staged ? DeskStatus::success : DeskStatus::illegalArgument;
}

// A master of 0 ends mirroring. Otherwise both displays must be online and different.
std::int32_t DisplayServer::configureMirror(DisplayConfiguration configuration, DisplayID id, DisplayID master) {
  desk_.record("configure mirror " + std::to_string(id) + " of " + std::to_string(master));
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::configureMirror)) return *failure;
  const bool valid = desk_.read([&](const Desk& desk) {
    return online(desk, id) && id != master && (master == 0 || online(desk, master));
  });
  if (!valid) return DeskStatus::illegalArgument;
  const bool staged = desk_.stage(configuration.value, [id, master](Desk& desk, auto& notices) {
    auto* display = desk.display(id);
    if (!display || display->mirrorOf == master) return;
    display->mirrorOf = master;
    // Takes the master's origin as it is at this point of the commit; settling aligns the two
    // again if the master moves later. When mirroring ends, the display keeps its origin until
    // settling.
    if (const auto* source = master ? desk.display(master) : nullptr) display->origin = source->origin;
    notices[id] |= master ? ReconfigurationFlag::mirror : ReconfigurationFlag::unmirror;
  });
  return staged ? DeskStatus::success : DeskStatus::illegalArgument;
}

std::int32_t DisplayServer::completeConfiguration(DisplayConfiguration configuration, int option) {
  // An injected failure also discards the transaction, so the handle is finished and its staged
  // changes are never applied.
  if (const auto failure = desk_.injectedFailure(ConfigurationStep::complete)) {
    desk_.record("complete " + std::to_string(option) + " failed");
    desk_.discard(configuration.value);
    return *failure;
  }
  // Last of all, the display server puts the displays where they may be.
  desk_.stage(configuration.value, [](Desk& desk, auto& notices) { DesktopLayout::settle(desk, notices); });
  return desk_.commit(configuration.value, option) ? DeskStatus::success : DeskStatus::illegalArgument;
}

// Drops the staged changes unapplied. A second cancel, or one after completion, gives
// illegalArgument.
std::int32_t DisplayServer::cancelConfiguration(DisplayConfiguration configuration) {
  desk_.record("cancel");
  return desk_.discard(configuration.value) ? DeskStatus::success : DeskStatus::illegalArgument;
}

// The callback is called on the desk's system thread, not on the registering one, so userInfo must
// be usable from there.
void DisplayServer::registerReconfigurationCallback(DeskState::ReconfigurationCallback callback, void* userInfo) {
  desk_.registerReconfiguration(callback, userInfo);
}

// Needs the same callback and userInfo pair as the registration, and can block while a notice is
// being delivered.
void DisplayServer::removeReconfigurationCallback(DeskState::ReconfigurationCallback callback, void* userInfo) {
  desk_.removeReconfiguration(callback, userInfo);
}

}  // namespace tarnivox
