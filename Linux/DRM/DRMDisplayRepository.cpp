/*
 * Turns the connected and enabled connectors into a list of displays and tells its listeners when
 * that list changes. list() rebuilds listed_ and byID_ from the snapshot, read() copies the
 * entries out with custom names laid over them, and compare() rereads, rebuilds and announces only
 * when the result differs from last_. Hot-plug notices reach compare() through noticeChange(),
 * which gathers a burst, and refresh(). The lookups by display answer from the last list() and
 * read no files.
 */
#include "Linux/DRM/DRMDisplayRepository.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "Entities/Display/EDID.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

namespace {

constexpr std::size_t kBaseBlock = 128;
// The base block's four 18-byte descriptors.
constexpr std::array<std::size_t, 4> kDescriptors{54, 72, 90, 108};

// The refresh rate of the base block's first detailed timing of the mode's size.
std::optional<double> refreshRateOf(const Bytes& edid, const DRMConnector::Mode& mode) {
  if (edid.size() < kBaseBlock || !EDID::parse(edid)) return std::nullopt;
  const std::span<const std::uint8_t> block(edid.data(), kBaseBlock);
  for (const auto offset : kDescriptors) {
    const auto timing = EDID::timing(block.subspan(offset, 18));
    // The first descriptor of the mode's own size decides: for 1920x1080, a 2560x1440 timing in
    // front is passed over. Without a match list() uses fallbackRefreshRate.
    if (timing && timing->width == mode.width && timing->height == mode.height && timing->refreshRate > 0)
      return timing->refreshRate;
  }
  return std::nullopt;
}

bool isDisplay(const DRMConnector& connector) {
  // The mode is required because list() dereferences it without a check.
  return connector.status == DRMConnector::Status::connected && connector.enabled && connector.mode;
}

std::string namesOf(const std::vector<DRMDisplayRepository::Listed>& listed) {
  if (listed.empty()) return "none";
  std::string names;
  for (const auto& each : listed) names += (names.empty() ? "" : ", ") + each.connector;
  return names;
}

}  // namespace

DRMDisplayRepository::DRMDisplayRepository(std::filesystem::path sysfsRoot, Clock& clock)
    : DRMDisplayRepository(std::make_shared<DRMConnectorSnapshot>(std::move(sysfsRoot)), clock) {}

DRMDisplayRepository::DRMDisplayRepository(std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock)
    : connectors_(std::move(connectors)), clock_(clock) {
  list();
  last_ = read();
}

// The connection's context object is the monitor, not this repository, so it would outlive the
// repository and call into a destroyed object if it were not cut here.
DRMDisplayRepository::~DRMDisplayRepository() { QObject::disconnect(following_); }

void DRMDisplayRepository::list() {
  // The entries go before reading_ is replaced, because their connector pointers lead into the old
  // reading's vector. Holding reading_ keeps the new pointers valid, even when the snapshot drops
  // its own copy.
  listed_.clear();
  byID_.clear();
  std::set<std::string> seen;
  reading_ = connectors_->connectors();
  for (const auto& connector : *reading_) {
    // Skipped connectors claim no name. With card0-DP-1 and card1-DP-1 both on, the names are
    // "DP-1" and "card1-DP-1"; with only the second on, it is "DP-1".
    if (!isDisplay(connector)) continue;
    // The connector's name is the X server's output name; two cards that both have a "DP-1"
    // keep apart by the second one's full name.
    const std::string name = seen.insert(connector.connector).second ? connector.connector : connector.name;
    const auto who = outputIdentityOf(name, connector.edid);
    const auto systemName = systemNameOf(who, name, connector.builtIn);
    const auto& size = *connector.mode;
    const DisplayMode mode{currentModeID, size.width,  size.height,
                           size.width,    size.height, refreshRateOf(connector.edid, size).value_or(fallbackRefreshRate),
                           true};
    Listed listed{Display(ids_.idFor(name, connector.edid), systemName, connector.builtIn, mode, !who.name,
                          systemName, /*isSidecar=*/false, /*isAsleep=*/false),
                  name, who, false, std::nullopt};
    // Centimetres become millimetres: 60 by 34 cm gives 600 by 340. Without a size in the EDID the
    // field stays empty.
    if (const auto edid = EDID::parse(connector.edid); edid && edid->sizeCM)
      listed.physicalSizeMM = Size{double(edid->sizeCM->width) * 10, double(edid->sizeCM->height) * 10};
    listed_.push_back({std::move(listed), hardwareKeyOf(who), &connector});
  }
  // The first built-in panel is the main display, else the first connector by name; an empty list
  // has none.
  const auto panel = std::find_if(listed_.begin(), listed_.end(), [](const Entry& each) { return each.listed.display.isBuiltIn(); });
  if (panel != listed_.end()) panel->listed.isMain = true;
  else if (!listed_.empty()) listed_.front().listed.isMain = true;
  // Positions are stored only now that listed_ is complete. If two entries shared an ID, emplace()
  // would keep the first.
  for (std::size_t i = 0; i < listed_.size(); ++i) byID_.emplace(listed_[i].listed.display.id(), i);
}

const DRMDisplayRepository::Entry* DRMDisplayRepository::entryOf(DisplayID display) const {
  const auto found = byID_.find(display);
  return found == byID_.end() ? nullptr : &listed_[found->second];
}

bool DRMDisplayRepository::isBuiltIn(DisplayID display) const {
  const auto* entry = entryOf(display);
  return entry && entry->listed.display.isBuiltIn();
}

std::optional<DRMConnector> DRMDisplayRepository::connectorOf(DisplayID display) const {
  const auto* entry = entryOf(display);
  return entry ? std::optional(*entry->connector) : std::nullopt;
}

std::vector<DRMDisplayRepository::Listed> DRMDisplayRepository::read() const {
  std::vector<Listed> out;
  out.reserve(listed_.size());
  for (const auto& [listed, key, connector] : listed_) {
    out.push_back(listed);
    // The custom name is asked for at each read() and never stored in listed_, so a changed name
    // shows in the next result without a new list().
    const auto custom = customName ? customName(key) : std::nullopt;
    if (!custom) continue;
    const auto& display = listed.display;
    out.back().display = Display(display.id(), *custom, display.isBuiltIn(), display.currentMode(), false,
                                 display.systemName(), display.isSidecar(), display.isAsleep());
  }
  return out;
}

std::vector<Display> DRMDisplayRepository::displays() const {
  std::vector<Display> out;
  for (auto& listed : read()) out.push_back(std::move(listed.display));
  return out;
}

std::optional<DisplayID> DRMDisplayRepository::mainDisplay() const {
  for (const auto& entry : listed_)
    if (entry.listed.isMain) return entry.listed.display.id();
  return std::nullopt;
}

std::vector<DisplayMode> DRMDisplayRepository::modes(DisplayID display) const {
  const auto* entry = entryOf(display);
  return entry ? std::vector{*entry->listed.display.currentMode()} : std::vector<DisplayMode>{};
}

std::string DRMDisplayRepository::hardwareKey(DisplayID display) const {
  const auto* entry = entryOf(display);
  return entry ? entry->hardwareKey : hardwareKeyOf(OutputIdentity{});
}

void DRMDisplayRepository::apply(const DisplayMode& mode, DisplayID display) {
  // This repository cannot switch modes, so both paths throw. An unknown display has no modes and
  // ends in modeNotFound, as does an unknown mode ID; the display's current mode ends in failed
  // with unsupported.
  const auto listed = modes(display);
  if (std::none_of(listed.begin(), listed.end(), [&](const DisplayMode& each) { return each.id == mode.id; }))
    throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
  throw DisplayModeError(DisplayModeErrorCase::failed, RandRStatus::unsupported);
}

EventStream<std::monostate> DRMDisplayRepository::changes() {
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  senders_.push_back(std::move(sender));
  return std::move(stream);
}

void DRMDisplayRepository::refresh() {
  lookingAgain_.clear();
  compare();
  // Each later look is a full compare(), so a change that reaches sysfs late is still found, and a
  // look that finds nothing new announces nothing.
  for (const auto delay : lookAgainAfter) lookingAgain_.push_back(clock_.schedule(delay, [this] { compare(); }));
}

void DRMDisplayRepository::noticeChange() {
  // The first notice starts the wait and those that follow within settleFor are absorbed without
  // prolonging it. The flag is cleared before refresh(), so a notice that comes during it starts a
  // new wait.
  if (isSettling_) return;
  isSettling_ = true;
  settling_ = clock_.schedule(settleFor, [this] {
    isSettling_ = false;
    refresh();
  });
}

void DRMDisplayRepository::compare() {
  // The reread must come first, since list() takes whatever reading the snapshot holds.
  connectors_->reread();
  list();
  auto now = read();
  if (now == last_) return;
  log_.notice("Displays of the DRM connectors: {}", namesOf(now));
  // Stored before the announcement, so a listener that leads back into compare() is measured
  // against the new list.
  last_ = std::move(now);
  announceChange();
}

void DRMDisplayRepository::announceChange() {
  // A consumer that wakes may ask for another stream.
  std::erase_if(senders_, [](const auto& sender) { return !sender.isConnected(); });
  // The loop runs over a copy because changes() appends to senders_, which could invalidate the
  // iterators halfway through.
  const auto senders = senders_;
  for (const auto& sender : senders) sender.send({});
}

void DRMDisplayRepository::follow(DRMHotplugMonitor& monitor) {
  QObject::disconnect(following_);
  following_ = QObject::connect(&monitor, &DRMHotplugMonitor::connectorsChanged, &monitor, [this] { noticeChange(); });
}

std::unique_ptr<DRMDisplayRepository> makeDRMDisplayRepository(Clock& clock, DRMHotplugMonitor* hotplug,
                                                               const std::filesystem::path& sysfs) {
  auto repository = std::make_unique<DRMDisplayRepository>(sysfs, clock);
  // Without a monitor, changes are found only when refresh() is called.
  if (hotplug) repository->follow(*hotplug);
  return repository;
}

}  // namespace tarnivox
