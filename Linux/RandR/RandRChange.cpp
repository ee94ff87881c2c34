/*
 * Turns a wanted X screen configuration into an ordered list of RandR steps and sends them to the
 * server. applyChange takes the state as a layout, has settledLayout place the displays, lets
 * planChange order the steps or refuse, and passes them to runSteps. runSteps sends them one at a
 * time and keeps a second layout of what the server has accepted so far. When a step is refused,
 * planChange is called again from that layout back to the starting one, so an undo follows the
 * same ordering rules.
 */
#include "Linux/RandR/RandRChange.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "Entities/Common/Logger.hpp"
#include "Linux/Common/XcbRandR.hpp"
#include "Linux/RandR/RandRConnection.hpp"
#include "Linux/RandR/RandRDesktopLayout.hpp"

namespace tarnivox {

namespace {

// Places and sizes travel as 16-bit numbers.
constexpr std::int64_t protocolLimit = 32767;

// The rotation is a bit mask that can also carry reflections, so the quarter turns are tested by
// bits and not by equality.
bool quarterTurn(std::uint16_t rotation) {
  return (rotation & (RandRRotation::rotate90 | RandRRotation::rotate270)) != 0;
}

RandRCrtcSetting offSetting() { return RandRCrtcSetting{}; }

// True when the CRTC gives up at least one output: going from {a, b} to {b} does, going from {a}
// to {a, b} does not.
bool releasesOutputs(const RandRCrtcSetting& from, const RandRCrtcSetting& to) {
  return std::any_of(from.outputs.begin(), from.outputs.end(), [&](std::uint32_t output) {
    return std::find(to.outputs.begin(), to.outputs.end(), output) == to.outputs.end();
  });
}

// Takes ownership of the error: XCB leaves freeing it to the caller, so the code is copied out
// first. Null means there was no error.
std::optional<std::int32_t> statusOf(xcb_generic_error_t* error) {
  if (!error) return std::nullopt;
  const std::int32_t code = error->error_code;
  std::free(error);
  return code;
}

std::optional<std::int32_t> runStep(RandRConnection& connection, std::uint32_t configTimestamp, const RandRStep& step) {
  auto* c = connection.xcb();
  if (!connection.isAlive()) return RandRStatus::connectionLost;
  switch (step.kind) {
    case RandRStep::Kind::crtc: {
      const auto& s = step.setting;
      const bool on = s.isOn();
      // Mode 0 with no outputs is how RandR switches a CRTC off. The configuration timestamp
      // belongs to the state the plan was made from, so the server can refuse a step planned on an
      // outdated configuration.
      const auto cookie = randr().set_crtc_config(
          c, step.crtc, XCB_CURRENT_TIME, configTimestamp, static_cast<std::int16_t>(on ? s.x : 0),
          static_cast<std::int16_t>(on ? s.y : 0), on ? s.mode : 0, on ? s.rotation : RandRRotation::rotate0,
          on ? static_cast<std::uint32_t>(s.outputs.size()) : 0, on ? s.outputs.data() : nullptr);
      xcb_generic_error_t* error = nullptr;
      std::unique_ptr<xcb_randr_set_crtc_config_reply_t, decltype(&std::free)> reply(
          randr().set_crtc_config_reply(c, cookie, &error), &std::free);
      // The error is looked at first because an X error leaves the reply null too. A null reply
      // without an error means the connection broke.
      if (const auto status = statusOf(error)) return status;
      if (!reply) return RandRStatus::connectionLost;
      // The base keeps these statuses apart from X error codes, which fit in one byte: a SetConfig
      // status of 3 is returned as 259.
      if (reply->status != XCB_RANDR_SET_CONFIG_SUCCESS) return RandRStatus::configurationBase + reply->status;
      return std::nullopt;
    }
    case RandRStep::Kind::screenSize: {
      // The physical size follows the pixels so that the dpi stays the same: at 25.4 / 96 mm per
      // pixel, 1920 pixels give 508 mm.
      const auto mmWidth = static_cast<std::uint32_t>(std::lround(step.width * connection.millimetresPerPixel()));
      const auto mmHeight = static_cast<std::uint32_t>(std::lround(step.height * connection.millimetresPerPixel()));
      const auto cookie = randr().set_screen_size_checked(c, connection.root(), static_cast<std::uint16_t>(step.width),
                                                          static_cast<std::uint16_t>(step.height), mmWidth, mmHeight);
      return statusOf(xcb_request_check(c, cookie));
    }
    case RandRStep::Kind::primary:
      return statusOf(xcb_request_check(c, randr().set_output_primary_checked(c, connection.root(), step.primary)));
  }
  return std::nullopt;
}

// Copies a step into the layout that stands for the server's present configuration. It must run
// after the server accepted the step, since an undo is planned from this layout.
void record(RandRLayout& layout, const RandRStep& step) {
  switch (step.kind) {
    case RandRStep::Kind::crtc:
      layout.crtcs[step.crtc] = step.setting;
      break;
    case RandRStep::Kind::screenSize:
      layout.width = step.width;
      layout.height = step.height;
      break;
    case RandRStep::Kind::primary:
      layout.primary = step.primary;
      break;
  }
}

class ServerGrab {
 public:
  ServerGrab(xcb_connection_t* connection, bool needed) : connection_(needed ? connection : nullptr) {
    if (connection_) xcb_grab_server(connection_);
  }
  ~ServerGrab() {
    if (!connection_) return;
    xcb_ungrab_server(connection_);
    // Without the flush the ungrab could wait in XCB's output buffer while other clients stay
    // blocked.
    xcb_flush(connection_);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  xcb_connection_t* connection_;
};

}  // namespace

std::uint32_t RandRCrtcSetting::width() const { return quarterTurn(rotation) ? modeHeight : modeWidth; }
std::uint32_t RandRCrtcSetting::height() const { return quarterTurn(rotation) ? modeWidth : modeHeight; }

RandRLayout RandRLayout::of(const RandRState& state) {
  RandRLayout layout;
  for (const auto& crtc : state.crtcs) {
    // CRTCs that are off all get the same default setting, so a leftover place or rotation does
    // not make two layouts differ.
    layout.crtcs[crtc.id] =
        crtc.isOn() ? setting(state, crtc.mode, crtc.x, crtc.y, crtc.rotation, crtc.outputs) : offSetting();
  }
  layout.primary = state.primary;
  layout.width = state.width;
  layout.height = state.height;
  return layout;
}

RandRCrtcSetting RandRLayout::setting(const RandRState& state, std::uint32_t mode, std::int32_t x, std::int32_t y,
                                      std::uint16_t rotation, std::vector<std::uint32_t> outputs) {
  RandRCrtcSetting out{mode, x, y, rotation, std::move(outputs), 0, 0};
  // A mode the state does not list leaves the size at 0 × 0, and settledLayout then passes over
  // the CRTC.
  if (const auto* info = state.mode(mode)) {
    out.modeWidth = info->width;
    out.modeHeight = info->height;
  }
  return out;
}

RandRPlan planChange(const RandRLayout& from, const RandRLayout& to, std::uint32_t minWidth, std::uint32_t minHeight,
                     std::uint32_t maxWidth, std::uint32_t maxHeight) {
  RandRPlan plan;
  // What every CRTC shows in the end: the target's settings over the current ones.
  auto target = from.crtcs;
  // CRTCs that `to` does not name keep their current setting. One with a mode but no outputs
  // counts as off and is reduced to the default, so that it compares equal to a CRTC that is
  // already off.
  for (const auto& [id, setting] : to.crtcs) target[id] = setting.isOn() ? setting : offSetting();

  std::int64_t width = minWidth, height = minHeight;
  for (const auto& [id, setting] : target) {
    if (!setting.isOn()) continue;
    // The sums are made in 64 bits because x and y may lie near the 32-bit limit. With x = 30000
    // and a width of 3840 the right edge is 33840, past 32767, and the plan is refused.
    const std::int64_t right = std::int64_t(setting.x) + setting.width();
    const std::int64_t bottom = std::int64_t(setting.y) + setting.height();
    if (setting.x < 0 || setting.y < 0 || right > protocolLimit || bottom > protocolLimit) {
      plan.refusal = RandRStatus::outsideScreen;
      return plan;
    }
    width = std::max(width, right);
    height = std::max(height, bottom);
  }
  // A size the target names is kept when it holds every CRTC (an undo puts the old size back).
  if (to.width >= width && to.height >= height && to.width > 0 && to.height > 0) {
    width = to.width;
    height = to.height;
  }
  // A maximum of 0 sets no limit.
  if ((maxWidth && width > maxWidth) || (maxHeight && height > maxHeight)) {
    plan.refusal = RandRStatus::outsideScreen;
    return plan;
  }

  // The groups keep an output from being taken before it is free. If CRTC 1 goes from outputs {a,
  // b} to {a} while CRTC 2 is to show b, CRTC 1 lands in `releases` and runs before CRTC 2.
  std::vector<RandRStep> offs, releases, others;
  for (const auto& [id, setting] : target) {
    const auto current = from.crtcs.contains(id) ? from.crtcs.at(id) : offSetting();
    if (current == setting) continue;
    RandRStep step{RandRStep::Kind::crtc, id, setting, 0, 0, 0};
    if (!setting.isOn())
      offs.push_back(std::move(step));
    else if (releasesOutputs(current, setting))
      releases.push_back(std::move(step));
    else
      others.push_back(std::move(step));
  }

  plan.steps = std::move(offs);
  // The server refuses a screen that cuts off an active CRTC and a CRTC that reaches past the
  // screen. So the screen first takes the larger of old and new on each axis: going from 1920 ×
  // 1200 to 2560 × 1080 passes through 2560 × 1200.
  const auto grownWidth = std::max<std::int64_t>(from.width, width);
  const auto grownHeight = std::max<std::int64_t>(from.height, height);
  const bool moves = !releases.empty() || !others.empty();
  if (moves && (grownWidth != from.width || grownHeight != from.height))
    plan.steps.push_back(
        {RandRStep::Kind::screenSize, 0, {}, std::uint32_t(grownWidth), std::uint32_t(grownHeight), 0});
  for (auto& step : releases) plan.steps.push_back(std::move(step));
  for (auto& step : others) plan.steps.push_back(std::move(step));
  // The size the screen has after the steps so far. When CRTCs only go off nothing has grown, so
  // this is still the old size and at most one resize follows.
  const auto [lastWidth, lastHeight] = moves ? std::pair<std::int64_t, std::int64_t>(grownWidth, grownHeight)
                                             : std::pair<std::int64_t, std::int64_t>(from.width, from.height);
  if (lastWidth != width || lastHeight != height)
    plan.steps.push_back({RandRStep::Kind::screenSize, 0, {}, std::uint32_t(width), std::uint32_t(height), 0});
  if (to.primary != from.primary) plan.steps.push_back({RandRStep::Kind::primary, 0, {}, 0, 0, to.primary});
  return plan;
}

std::optional<std::int32_t> applyChange(RandRConnection& connection, const RandRState& state, const RandRLayout& to) {
  const auto current = RandRLayout::of(state);
  RandRLayout fitted = settledLayout(current, to);
  // A size of 0 makes planChange work out the smallest one that fits. A layout from
  // RandRLayout::of carries the old size, which would be kept whenever it is large enough, and the
  // screen would not shrink.
  fitted.width = fitted.height = 0;
  const auto plan = planChange(current, fitted, state.minWidth, state.minHeight, state.maxWidth, state.maxHeight);
  if (plan.refusal) return plan.refusal;
  return runSteps(connection, state, plan.steps);
}

std::optional<std::int32_t> runSteps(RandRConnection& connection, const RandRState& state,
                                     const std::vector<RandRStep>& steps) {
  if (steps.empty()) return std::nullopt;
  if (!connection.isAlive()) return RandRStatus::connectionLost;
  const RandRLayout original = RandRLayout::of(state);
  RandRLayout made = original;
  std::optional<std::int32_t> refusal;
  {
    // The grab lasts to the end of this block, so it covers the undo as well.
    ServerGrab grab(connection.xcb(), steps.size() > 1);
    for (const auto& step : steps) {
      refusal = runStep(connection, state.configTimestamp, step);
      if (refusal) break;
      record(made, step);
    }
    // If the first step was refused, `made` still equals `original` and there is nothing to put
    // back.
    if (refusal && made != original) {
      const auto back = planChange(made, original, state.minWidth, state.minHeight, state.maxWidth, state.maxHeight);
      for (const auto& step : back.steps) {
        // A failed undo step ends the undo and is logged; the caller still gets the status of the
        // original refusal.
        if (const auto status = runStep(connection, state.configTimestamp, step)) {
          Logger("RandR").error("Could not undo a step of a refused change: status {}", *status);
          break;
        }
      }
    }
  }
  // Counted after a refusal too, because steps may have been made and undone by then.
  connection.changedConfiguration();
  connection.scheduleDispatch();
  return refusal;
}

}  // namespace tarnivox
