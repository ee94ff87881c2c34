/*
 * Answers display queries from the display server and turns its reconfiguration callbacks into
 * change events. Queries read the server anew on each call; only the screen names are remembered,
 * under the hardware key. A callback arrives on the system's thread with the raw address of a box,
 * is queued to the main thread, and there deliver sends an event into that box's stream. boxes_
 * owns the boxes, so a registration must be removed from the server before its box goes.
 */
#include "Platform/Display/CGDisplayRepository.hpp"

#include <QMetaObject>

#include <algorithm>

#include "Entities/Display/DisplayModeError.hpp"
#include "System/Sidecar/SidecarFramework.hpp"

namespace tarnivox {

namespace {

DisplayMode modeOf(const Desk::Mode& mode) {
  return {mode.id, mode.width, mode.height, mode.pixelWidth, mode.pixelHeight, mode.refreshRate, mode.usable};
}

}  // namespace

// One change stream's registration; its address is the notice's user info.
struct CGDisplayRepository::ContinuationBox : std::enable_shared_from_this<ContinuationBox> {
  CGDisplayRepository* repository = nullptr;
  EventStream<std::monostate>::Sender sender;
};

CGDisplayRepository::CGDisplayRepository(DeskState& desk) : server_(desk), screens_(desk) {}

CGDisplayRepository::~CGDisplayRepository() {
  for (const auto& box : boxes_) server_.removeReconfigurationCallback(&reconfigured, box.get());
}

std::vector<DisplayID> CGDisplayRepository::onlineDisplays() const {
  // The first call asks only for the count. The set of displays can change before the second, so
  // the list is cut to the smaller number: room for 3 with 2 filled gives 2, without a trailing
  // zero ID.
  std::uint32_t count = 0;
  if (server_.onlineDisplayList(0, nullptr, &count) != 0 || count == 0) return {};
  std::vector<DisplayID> ids(count);
  std::uint32_t filled = 0;
  if (server_.onlineDisplayList(count, ids.data(), &filled) != 0) return {};
  ids.resize(std::min<std::size_t>(ids.size(), filled));
  return ids;
}

std::string CGDisplayRepository::fallbackName(DisplayID display, bool isBuiltIn) {
  return isBuiltIn ? "Встроенный экран" : "Экран " + std::to_string(display);
}

std::vector<Display> CGDisplayRepository::displays() const {
  const auto ids = onlineDisplays();
  if (ids.empty()) return {};
  std::map<DisplayID, std::string> listed;
  for (const auto& screen : screens_.screens())
    if (screen.displayID) listed.try_emplace(*screen.displayID, screen.localizedName);

  std::vector<Display> out;
  out.reserve(ids.size());
  for (const DisplayID id : ids) {
    const bool builtIn = server_.isBuiltin(id);
    const std::string key = hardwareKey(id);
    // Kept under the hardware key, so a display that has dropped out of the screen list, or come
    // back with another ID, still shows its last system name.
    if (const auto it = listed.find(id); it != listed.end()) lastScreenNames_[key] = it->second;
    const auto remembered = lastScreenNames_.find(key);
    const bool haveSystemName = remembered != lastScreenNames_.end();
    const std::string systemName = haveSystemName ? remembered->second : fallbackName(id, builtIn);
    const auto custom = customName ? customName(key) : std::nullopt;
    const auto current = server_.currentMode(id);
    const bool sidecar = server_.vendorNumber(id) == sidecarVendorNumber && server_.modelNumber(id) == sidecarModelNumber;
    // The user's name wins over the system name, which is passed on separately. The fifth value is
    // true only when the name shown is the made-up one.
    out.emplace_back(id, custom.value_or(systemName), builtIn,
                     current ? std::optional<DisplayMode>(modeOf(*current)) : std::nullopt,
                     !custom && !haveSystemName, systemName, sidecar, server_.isAsleep(id));
  }
  return out;
}

std::optional<std::vector<DisplayMode>> CGDisplayRepository::systemModes(DisplayID display) const {
  const auto modes = server_.allModes(display, /*withDuplicates=*/true);
  if (!modes) return std::nullopt;
  std::vector<DisplayMode> out;
  out.reserve(modes->size());
  for (const auto& mode : *modes) out.push_back(modeOf(mode));
  return out;
}

std::vector<DisplayMode> CGDisplayRepository::modes(DisplayID display) const {
  return systemModes(display).value_or(std::vector<DisplayMode>{});
}

std::string CGDisplayRepository::hardwareKey(DisplayID display) const {
  return std::to_string(server_.vendorNumber(display)) + "-" + std::to_string(server_.modelNumber(display)) + "-" +
         std::to_string(server_.serialNumber(display));
}

void CGDisplayRepository::apply(const DisplayMode& mode, DisplayID display) {
  // The mode is looked up anew by ID, so one the display no longer offers is refused before a
  // configuration is opened. An unreadable mode list ends the same way.
  const auto modes = systemModes(display).value_or(std::vector<DisplayMode>{});
  const auto found = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.id == mode.id; });
  if (found == modes.end()) throw DisplayModeError(DisplayModeErrorCase::modeNotFound);

  std::optional<DisplayConfiguration> configuration;
  if (const auto status = server_.beginConfiguration(configuration); status != 0)
    throw DisplayModeError(DisplayModeErrorCase::failed, status);
  // Having no configuration to change is a failure too: reporting success would claim a mode
  // switch that never happened.
  if (!configuration) throw DisplayModeError(DisplayModeErrorCase::failed, -1);
  if (const auto status = server_.configureMode(*configuration, display, found->id); status != 0) {
    // The configuration is still open at this point, so it is cancelled before the throw.
    server_.cancelConfiguration(*configuration);
    throw DisplayModeError(DisplayModeErrorCase::failed, status);
  }
  if (const auto status = server_.completeConfiguration(*configuration, DisplayServer::permanently); status != 0)
    throw DisplayModeError(DisplayModeErrorCase::failed, status);
}

EventStream<std::monostate> CGDisplayRepository::changes() {
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  auto box = std::make_shared<ContinuationBox>();
  box->repository = this;
  box->sender = std::move(sender);
  server_.registerReconfigurationCallback(&reconfigured, box.get());
  boxes_.push_back(std::move(box));
  return std::move(stream);
}

// Runs on the system's thread: only hands the event to the main thread.
void CGDisplayRepository::reconfigured(DisplayID, std::uint32_t flags, void* userInfo) {
  // The server also announces a change before making it. That notice is dropped, since a reader
  // woken by it could still see the old state.
  if (!userInfo || (flags & ReconfigurationFlag::beginConfiguration)) return;
  auto* box = static_cast<ContinuationBox*>(userInfo);
  // The queued call holds the box weakly: if the box is erased before the main thread gets here,
  // the event is dropped and freed memory isn't touched.
  QMetaObject::invokeMethod(
      &box->repository->mainThread_,
      [weak = box->weak_from_this()] {
        if (const auto alive = weak.lock()) alive->repository->deliver(alive.get());
      },
      Qt::QueuedConnection);
}

void CGDisplayRepository::deliver(ContinuationBox* box) {
  if (box->sender.send({})) return;
  // The consumer dropped its stream: end the registration.
  server_.removeReconfigurationCallback(&reconfigured, box);
  // Erased only after the server has let go of the address. The caller's shared pointer keeps the
  // box alive until this method returns.
  std::erase_if(boxes_, [&](const auto& held) { return held.get() == box; });
}

}  // namespace tarnivox
