/*
 * Builds whole monitor configurations for Mutter: a change copies the current setup with configOf,
 * edits the copy and returns it or a refusal, so no state is kept and no call is made here. Places
 * count in layout units, which layoutSize derives from mode, transform and scale. A change of size
 * goes through moveAlong and then settle; the others, except withOrigins, go straight to settle,
 * which closes gaps and pulls stray monitors back. Pointers into a configuration hold only until
 * an element is added or erased, so the code turns them into indices or looks them up again.
 */
#include "Linux/Mutter/MutterChange.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace tarnivox {

namespace {

// The pointer reaches into `config`, so writes through it edit the configuration. Null means the
// connector is off or has no current mode, since configOf leaves those out.
MutterLogicalChoice* logicalHolding(MutterConfig& config, const std::string& connector) {
  for (auto& logical : config)
    for (const auto& monitor : logical.monitors)
      if (monitor.connector == connector) return &logical;
  return nullptr;
}

MutterMonitorChoice* choiceOf(MutterLogicalChoice& logical, const std::string& connector) {
  for (auto& monitor : logical.monitors)
    if (monitor.connector == connector) return &monitor;
  return nullptr;
}

// Other logical monitors beyond the old far edge of `changed` move by how much it grew.
void moveAlong(const MutterState& state, MutterConfig& config, std::size_t changed, std::pair<int, int> before) {
  // `before` is the old size, while config[changed] already has the new one. Going from 1920 to
  // 2560 wide at x 0, a neighbour at 1920 moves to 2560; one starting at 1000 stays. Without this
  // a grown monitor would overlap its neighbour, which closeGaps does not undo.
  const auto after = layoutSize(state, config[changed]);
  const int right = config[changed].x + before.first, bottom = config[changed].y + before.second;
  for (std::size_t index = 0; index < config.size(); ++index) {
    if (index == changed) continue;
    if (config[index].x >= right) config[index].x += after.first - before.first;
    if (config[index].y >= bottom) config[index].y += after.second - before.second;
  }
}

// No gap along either axis between the logical monitors' spans, and the layout at 0, 0.
void closeGaps(const MutterState& state, MutterConfig& config) {
  if (config.empty()) return;
  for (const bool across : {true, false}) {
    std::vector<std::size_t> order(config.size());
    std::iota(order.begin(), order.end(), 0);
    const auto start = [&](std::size_t index) -> int& { return across ? config[index].x : config[index].y; };
    const auto length = [&](std::size_t index) {
      const auto size = layoutSize(state, config[index]);
      return across ? size.first : size.second;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return start(a) < start(b); });
    // `covered` is the furthest end reached so far on this axis. With 0 to 1920 covered and the
    // next monitor at 4480, everything from 4480 on shifts by 2560, so that monitor lands at 1920.
    long covered = start(order.front());
    for (const auto index : order) {
      if (start(index) > covered) {
        const int shift = int(start(index) - covered);
        // A copy, because start() gives a reference and the loop moves this very monitor. Later
        // ones shift by the same amount, so `order` stays sorted.
        const int from = start(index);
        for (std::size_t other = 0; other < config.size(); ++other)
          if (start(other) >= from) start(other) -= shift;
      }
      covered = std::max<long>(covered, long(start(index)) + length(index));
    }
    // attach can leave negative places: with a monitor at y -1080, everything moves down by 1080.
    int least = INT_MAX;
    for (std::size_t index = 0; index < config.size(); ++index) least = std::min(least, start(index));
    for (std::size_t index = 0; index < config.size(); ++index) start(index) -= least;
  }
}

// Boxes that share only an edge do not overlap. Touching takes a common edge of some length:
// 1920x1080 boxes at 0, 0 and 1920, 1080 meet at a corner and do not touch.
struct Box {
  long x, y, width, height;
  long right() const { return x + width; }
  long bottom() const { return y + height; }
  bool overlaps(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
  bool touches(const Box& o) const {
    const bool acrossSpan = y < o.bottom() && o.y < bottom(), downSpan = x < o.right() && o.x < right();
    return ((right() == o.x || o.right() == x) && acrossSpan) || ((bottom() == o.y || o.bottom() == y) && downSpan);
  }
};

Box boxOf(const MutterState& state, const MutterLogicalChoice& logical) {
  const auto size = layoutSize(state, logical);
  return {logical.x, logical.y, size.first, size.second};
}

// Every logical monitor touches the main one or one that does, as Mutter requires: one that does
// not moves to the nearest place beside those that do, clear of them.
void attach(const MutterState& state, MutterConfig& config) {
  if (config.empty()) return;
  // Attachment spreads from the main monitor, or the first without one; an attached monitor is not
  // moved here.
  std::vector<bool> attached(config.size(), false);
  const auto main = std::find_if(config.begin(), config.end(), [](const auto& l) { return l.primary; });
  attached[main == config.end() ? 0 : std::size_t(main - config.begin())] = true;
  // A round spreads attachment through touching neighbours until nothing more joins, then moves
  // one loose monitor. That attaches at least one, so as many rounds as monitors are enough.
  for (std::size_t round = 0; round < config.size(); ++round) {
    bool grew = true;
    while (grew) {
      grew = false;
      for (std::size_t index = 0; index < config.size(); ++index) {
        if (attached[index]) continue;
        for (std::size_t other = 0; other < config.size() && !attached[index]; ++other)
          if (attached[other] && boxOf(state, config[index]).touches(boxOf(state, config[other])))
            attached[index] = grew = true;
      }
    }
    const auto loose = std::find(attached.begin(), attached.end(), false);
    if (loose == attached.end()) return;
    const auto index = std::size_t(loose - attached.begin());
    const Box own = boxOf(state, config[index]);
    std::optional<Box> best;
    const auto distance = [&](const Box& b) { return std::hypot(double(b.x - own.x), double(b.y - own.y)); };
    for (std::size_t other = 0; other < config.size(); ++other) {
      if (!attached[other]) continue;
      const Box a = boxOf(state, config[other]);
      // Sliding along the edge stops where one unit of it is still shared. A 1920x1080 monitor at
      // 1920, 1080 beside an equal one at 0, 0 gets y 1079 on the right side, a move of 1. The
      // place below is as near, but a tie keeps the earlier candidate.
      const long y = std::clamp(own.y, a.y - own.height + 1, a.bottom() - 1);
      const long x = std::clamp(own.x, a.x - own.width + 1, a.right() - 1);
      for (const Box candidate : {Box{a.right(), y, own.width, own.height}, Box{a.x - own.width, y, own.width, own.height},
                                  Box{x, a.bottom(), own.width, own.height}, Box{x, a.y - own.height, own.width, own.height}}) {
        bool clear = true;
        for (std::size_t third = 0; third < config.size(); ++third)
          if (attached[third] && candidate.overlaps(boxOf(state, config[third]))) clear = false;
        if (clear && (!best || distance(candidate) < distance(*best))) best = candidate;
      }
    }
    if (!best) return;
    config[index].x = int(best->x);
    config[index].y = int(best->y);
    attached[index] = true;
  }
}

// What a change leaves: no gaps, every logical monitor touching the others, at 0, 0.
void settle(const MutterState& state, MutterConfig& config) {
  // Closing gaps first lets neighbours meet again where they stood, so attach moves only what
  // still touches nothing, such as a monitor left at a corner. Its moves can go below 0 or open a
  // gap, hence the second pass.
  closeGaps(state, config);
  attach(state, config);
  closeGaps(state, config);
}

void keepOnePrimary(MutterConfig& config) {
  if (config.empty()) return;
  // Adds a missing flag but removes no extra ones, so callers clear the others before setting one.
  if (std::none_of(config.begin(), config.end(), [](const auto& l) { return l.primary; })) config.front().primary = true;
}

int rightEdge(const MutterState& state, const MutterConfig& config) {
  int right = 0;
  for (const auto& logical : config) right = std::max(right, logical.x + layoutSize(state, logical).first);
  return right;
}

bool offersScale(const MutterMode& mode, double scale) {
  return std::any_of(mode.supportedScales.begin(), mode.supportedScales.end(),
                     [&](double offered) { return std::abs(offered - scale) < 1e-6; });
}

// The mode of `monitor` at this size nearest the refresh rate, else nothing.
const MutterMode* modeOfSize(const MutterMonitor& monitor, int width, int height, double refreshRate) {
  // Of equally near modes the first listed stays. withMirror also passes rate 0 just to learn
  // whether the size is offered.
  const MutterMode* best = nullptr;
  for (const auto& mode : monitor.modes)
    if (mode.width == width && mode.height == height &&
        (!best || std::abs(mode.refreshRate - refreshRate) < std::abs(best->refreshRate - refreshRate)))
      best = &mode;
  return best;
}

}  // namespace

// Monitors without a current mode are skipped, and a logical monitor left with none goes too.
MutterConfig configOf(const MutterState& state) {
  MutterConfig config;
  for (const auto& logical : state.logicalMonitors) {
    MutterLogicalChoice choice{logical.x, logical.y, logical.scale, logical.transform, logical.primary, {}};
    for (const auto& connector : logical.connectors) {
      const auto* monitor = state.monitor(connector);
      const auto* mode = monitor ? monitor->current() : nullptr;
      if (mode) choice.monitors.push_back({connector, mode->id, monitor->isUnderscanning.value_or(false)});
    }
    if (!choice.monitors.empty()) config.push_back(std::move(choice));
  }
  return config;
}

// Odd transforms are quarter turns and swap the sides; the scale divides only in the logical
// layout mode, where 3840x2160 at scale 1.5 with transform 1 is 1440 by 2560. An unknown monitor
// or mode gives 0, 0.
std::pair<int, int> layoutSize(const MutterState& state, const MutterLogicalChoice& logical) {
  if (logical.monitors.empty()) return {0, 0};
  const auto* monitor = state.monitor(logical.monitors.front().connector);
  const auto* mode = monitor ? monitor->mode(logical.monitors.front().modeId) : nullptr;
  if (!mode) return {0, 0};
  const bool turned = logical.transform % 2 == 1;
  double width = turned ? mode->height : mode->width, height = turned ? mode->width : mode->height;
  if (state.layoutMode == MutterState::LayoutMode::logical && logical.scale > 0) {
    width /= logical.scale;
    height /= logical.scale;
  }
  return {int(std::lround(width)), int(std::lround(height))};
}

MutterChange withMode(const MutterState& state, const std::string& connector, const std::string& modeId, double scale) {
  auto config = configOf(state);
  auto* logical = logicalHolding(config, connector);
  const auto* monitor = state.monitor(connector);
  if (!logical || !monitor) return MutterChange::refused(connector + " is off");
  if (!monitor->mode(modeId)) return MutterChange::refused(connector + " offers no mode " + modeId);
  const auto index = std::size_t(logical - config.data());
  // Taken before mode and scale change, since moveAlong needs the old size to find the old edges.
  const auto before = layoutSize(state, *logical);
  choiceOf(*logical, connector)->modeId = modeId;
  logical->scale = scale;
  moveAlong(state, config, index, before);
  settle(state, config);
  return {config, {}};
}

MutterChange withOrigins(const MutterState& state, const std::map<std::string, std::pair<int, int>>& origins) {
  auto config = configOf(state);
  const auto main = std::find_if(config.begin(), config.end(), [](const auto& l) { return l.primary; });
  // Copied before the loop, which may move the main monitor itself. With that at 1920, 0, an
  // origin of -1920, 0 becomes 0, 0 in the layout.
  const int mainX = main == config.end() ? 0 : main->x, mainY = main == config.end() ? 0 : main->y;
  MutterLogicalChoice* atOrigin = nullptr;
  for (const auto& [connector, origin] : origins) {
    auto* logical = logicalHolding(config, connector);
    if (!logical) return MutterChange::refused(connector + " is off");
    logical->x = origin.first + mainX;
    logical->y = origin.second + mainY;
    if (origin.first == 0 && origin.second == 0) atOrigin = logical;
  }
  // Without an origin of exactly 0, 0 the main flags stay as they were.
  if (atOrigin)
    for (auto& logical : config) logical.primary = &logical == atOrigin;
  // settle is not called here: the places are the caller's, so gaps between them stay and only the
  // common shift is made.
  int left = INT_MAX, top = INT_MAX;
  for (const auto& logical : config) {
    left = std::min(left, logical.x);
    top = std::min(top, logical.y);
  }
  for (auto& logical : config) {
    logical.x -= left;
    logical.y -= top;
  }
  return {config, {}};
}

MutterChange withTransform(const MutterState& state, const std::string& connector, std::uint32_t transform) {
  auto config = configOf(state);
  auto* logical = logicalHolding(config, connector);
  if (!logical) return MutterChange::refused(connector + " is off");
  if (transform > 7) return MutterChange::refused("no transform " + std::to_string(transform));
  const auto index = std::size_t(logical - config.data());
  const auto before = layoutSize(state, *logical);
  logical->transform = transform;
  // At scale 1, a quarter turn of 1920x1080 at 0, 0 leaves it 1080 wide, and a neighbour at 1920
  // moves in by 840 to 1080.
  moveAlong(state, config, index, before);
  settle(state, config);
  return {config, {}};
}

MutterChange withMirror(const MutterState& state, const std::string& connector,
                        const std::optional<std::string>& master) {
  auto config = configOf(state);
  auto* own = logicalHolding(config, connector);
  const auto* monitor = state.monitor(connector);
  if (!own || !monitor) return MutterChange::refused(connector + " is off");
  if (!master) {
    if (own->monitors.size() < 2) return {config, {}};
    // Copied before the erase destroys the original. The main flag stays with the monitors left
    // behind, and the scale falls to 1 when the mode does not offer the one they shared.
    auto choice = *choiceOf(*own, connector);
    std::erase_if(own->monitors, [&](const auto& m) { return m.connector == connector; });
    const auto* mode = monitor->mode(choice.modeId);
    const double scale = mode && offersScale(*mode, own->scale) ? own->scale : 1;
    MutterLogicalChoice alone{rightEdge(state, config), own->y, scale, own->transform, false, {choice}};
    config.push_back(std::move(alone));
    settle(state, config);
    return {config, {}};
  }
  auto* target = logicalHolding(config, *master);
  const auto* masterMonitor = state.monitor(*master);
  if (!target || !masterMonitor) return MutterChange::refused(*master + " is off");
  if (target == own) return {config, {}};
  // The members once it has joined, the master first.
  std::vector<const MutterMonitor*> members;
  for (const auto& member : target->monitors) members.push_back(state.monitor(member.connector));
  members.push_back(monitor);
  const auto* masterMode = masterMonitor->mode(choiceOf(*target, *master)->modeId);
  const auto offeredByAll = [&](int width, int height) {
    return std::all_of(members.begin(), members.end(), [&](const MutterMonitor* member) {
      return member && modeOfSize(*member, width, height, 0);
    });
  };
  // The master's current size wins if all offer it, else the largest area among its modes that
  // they share: a master at 3840x2160 ends at 1920x1080 when that is the largest the joining
  // monitor also lists. The 64-bit product keeps the areas from overflowing int.
  std::optional<std::pair<int, int>> size;
  if (masterMode && offeredByAll(masterMode->width, masterMode->height)) {
    size = {{masterMode->width, masterMode->height}};
  } else {
    for (const auto& mode : masterMonitor->modes)
      if (offeredByAll(mode.width, mode.height) &&
          (!size || std::int64_t(mode.width) * mode.height > std::int64_t(size->first) * size->second))
        size = {{mode.width, mode.height}};
  }
  const double rate = masterMode ? masterMode->refreshRate : 60;
  const auto choice = *choiceOf(*own, connector);
  const bool ownPrimary = own->primary;
  // It leaves its own logical monitor, which goes when nothing is left in it.
  std::erase_if(own->monitors, [&](const auto& m) { return m.connector == connector; });
  const bool ownGone = own->monitors.empty();
  if (ownGone) config.erase(config.begin() + (own - config.data()));
  // The erase moves later elements down: with `own` at 0 and the target at 1, the target is now at
  // 0 and the old pointer misses it.
  target = logicalHolding(config, *master);
  // The flag follows the monitor to the one it joined, where keepOnePrimary would pick the first
  // in the list.
  if (ownPrimary && ownGone)
    for (auto& logical : config) logical.primary = &logical == target;
  target->monitors.push_back(choice);
  // `size` is set only when each member offers it, and those members are the monitors now in the
  // target, so modeOfSize finds a mode for each.
  if (size)
    for (auto& member : target->monitors)
      member.modeId = modeOfSize(*state.monitor(member.connector), size->first, size->second, rate)->id;
  keepOnePrimary(config);
  settle(state, config);
  return {config, {}};
}

MutterChange without(const MutterState& state, const std::string& connector) {
  auto config = configOf(state);
  auto* logical = logicalHolding(config, connector);
  if (!logical) return MutterChange::refused(connector + " is off");
  // Counts monitors as well as logical ones, so one of two mirrors in the sole logical monitor can
  // still go off.
  if (config.size() == 1 && logical->monitors.size() == 1) return MutterChange::refused(connector + " is the last monitor on");
  std::erase_if(logical->monitors, [&](const auto& m) { return m.connector == connector; });
  if (logical->monitors.empty()) config.erase(config.begin() + (logical - config.data()));
  keepOnePrimary(config);
  settle(state, config);
  return {config, {}};
}

MutterChange withMonitorOn(const MutterState& state, const std::string& connector,
                           const std::optional<MutterShown>& shown) {
  auto config = configOf(state);
  const auto* monitor = state.monitor(connector);
  if (!monitor) return MutterChange::refused(connector + " is not connected");
  if (logicalHolding(config, connector)) return {config, {}};
  // A remembered mode may no longer be offered; the preferred one then steps in with its own
  // scale, while the remembered transform and main flag still apply.
  const MutterMode* mode = shown ? monitor->mode(shown->modeId) : nullptr;
  if (!mode) mode = monitor->preferred();
  if (!mode) return MutterChange::refused(connector + " offers no mode");
  double scale = mode->preferredScale;
  if (shown && shown->modeId == mode->id && offersScale(*mode, shown->scale)) scale = shown->scale;
  const bool primary = shown && shown->primary;
  if (primary)
    for (auto& logical : config) logical.primary = false;
  // The right edge is computed before the new entry joins. If nothing touches it there at y 0,
  // settle moves it.
  config.push_back({rightEdge(state, config), 0, scale, shown ? shown->transform : 0, primary,
                    {{connector, mode->id, monitor->isUnderscanning.value_or(false)}}});
  keepOnePrimary(config);
  settle(state, config);
  return {config, {}};
}

// Only these exact values match: 360 or -90 gives nothing and is not wrapped.
std::optional<std::uint32_t> mutterTransform(std::int64_t degrees) {
  switch (degrees) {
    case 0: return 0;
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return std::nullopt;
  }
}

std::optional<std::int64_t> degreesOf(std::uint32_t transform) {
  // Transforms 4 to 7 are the flipped ones; 3 gives 270.
  if (transform > 3) return std::nullopt;
  return std::int64_t(transform) * 90;
}

}  // namespace tarnivox
