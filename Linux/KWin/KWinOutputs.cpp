/*
 * Turns the compositor's event stream into snapshots of its outputs, and turns a list of requests
 * into one configuration sent back to it. The constructor binds the globals and attaches
 * listeners; from then on device events fill a `pending` state, and `done` publishes a copy of it
 * as `described`. Output names collect separately until the order's own done event swaps them in.
 * `outputs()` joins the described states with that order, while `apply()` checks its requests
 * against the same described data, sends them and waits for the answer. Both published changes end
 * in `notice()`, which runs the callback if one is set.
 */
#include "Linux/KWin/KWinOutputs.hpp"

#include <kde-output-device-v2-client.h>
#include <kde-output-management-v2-client.h>
#include <kde-output-order-v1-client.h>

#include <algorithm>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {

const Logger& log() {
  static const Logger logger{"KWin"};
  return logger;
}

// Constructing a std::string from a null pointer is undefined, so a null argument becomes an empty
// string here.
std::string text(const char* value) { return value ? value : ""; }

// The configuration version that brought a request.
std::uint32_t sinceOf(KWinRequest::Kind kind) {
  // Kinds without a case of their own, such as enable, mode or scale, count as version 1 and so
  // pass as soon as a management object is bound.
  switch (kind) {
    case KWinRequest::Kind::primary: return KDE_OUTPUT_CONFIGURATION_V2_SET_PRIMARY_OUTPUT_SINCE_VERSION;
    case KWinRequest::Kind::priority: return KDE_OUTPUT_CONFIGURATION_V2_SET_PRIORITY_SINCE_VERSION;
    case KWinRequest::Kind::hdr: return KDE_OUTPUT_CONFIGURATION_V2_SET_HIGH_DYNAMIC_RANGE_SINCE_VERSION;
    case KWinRequest::Kind::sdrBrightness: return KDE_OUTPUT_CONFIGURATION_V2_SET_SDR_BRIGHTNESS_SINCE_VERSION;
    case KWinRequest::Kind::replicationSource: return KDE_OUTPUT_CONFIGURATION_V2_SET_REPLICATION_SOURCE_SINCE_VERSION;
    default: return 1;
  }
}

}  // namespace

// One mode object of a device. It owns its proxy, and its address is the listener's data pointer,
// so it lives on the heap and must not be copied or moved while the proxy exists.
struct KWinOutputs::Mode {
  Device* owner = nullptr;
  kde_output_device_mode_v2* proxy = nullptr;
  KWinMode mode;
  ~Mode() {
    if (proxy) kde_output_device_mode_v2_destroy(proxy);
  }
};

// One bound output device. Listeners hold its raw address, which stays the same when `devices_`
// grows because the vector stores pointers. `current` and `describedModes` point into `modes`
// without owning, so whatever removes a mode has to clear them too.
struct KWinOutputs::Device {
  KWinOutputs* outputs = nullptr;
  kde_output_device_v2* proxy = nullptr;
  std::uint32_t version = 0;  // bound
  // Events write here and nothing outside reads the half-filled values. Only `global` is set by
  // hand, in addDevice, and it identifies the device for removal and for requests.
  KWinOutputState pending;
  std::vector<std::unique_ptr<Mode>> modes;  // as the device lists them now
  Mode* current = nullptr;
  // What the last `done` made of it, with the mode objects in the order of its modes.
  std::optional<KWinOutputState> described;
  // Parallel to `described->modes`: index 2 there and index 2 here are the same mode. An entry
  // turns null when its mode is withdrawn before the next `done`.
  std::vector<Mode*> describedModes;
  ~Device() {
    // The mode proxies go before the proxy of the device they belong to; left to the members' own
    // destruction, they would go after it.
    modes.clear();
    if (proxy) kde_output_device_v2_destroy(proxy);
  }
};

// The protocols' listener functions.
struct KWinOutputListeners {
  using Device = KWinOutputs::Device;
  using Mode = KWinOutputs::Mode;

  static Device& of(void* data) { return *static_cast<Device*>(data); }

  static void geometry(void* data, kde_output_device_v2*, int32_t x, int32_t y, int32_t physicalWidth,
                       int32_t physicalHeight, int32_t, const char* make, const char* model, int32_t transform) {
    auto& state = of(data).pending;
    state.x = x;
    state.y = y;
    state.physicalWidth = physicalWidth;
    state.physicalHeight = physicalHeight;
    state.make = text(make);
    state.model = text(model);
    state.transform = transform;
  }
  static void currentMode(void* data, kde_output_device_v2*, kde_output_device_mode_v2* mode) {
    auto& device = of(data);
    // Starts from null, so a mode object that is not in the list leaves the device without a
    // current mode instead of keeping the old one.
    device.current = nullptr;
    for (const auto& known : device.modes)
      if (known->proxy == mode) device.current = known.get();
  }
  static void mode(void* data, kde_output_device_v2*, kde_output_device_mode_v2* proxy) {
    auto& device = of(data);
    auto mode = std::make_unique<Mode>();
    mode->owner = &device;
    mode->proxy = proxy;
    // The listener is attached inside the handler that introduces the mode, before its size and
    // refresh events can be dispatched; events without a listener would be lost.
    kde_output_device_mode_v2_add_listener(proxy, &modeListener, mode.get());
    device.modes.push_back(std::move(mode));
  }
  static void done(void* data, kde_output_device_v2*) {
    auto& device = of(data);
    // Copied rather than moved: a later batch may carry just the properties that changed, and the
    // others must still be in `pending` for the next `done`.
    auto state = device.pending;
    state.modes.clear();
    state.currentMode.reset();
    device.describedModes.clear();
    for (const auto& mode : device.modes) {
      // The index is taken before the push, so it is the position the mode is about to get. With
      // three modes and the second one current, the size is 1 at that moment and `currentMode`
      // becomes 1. It stays empty when no mode is current.
      if (mode.get() == device.current) state.currentMode = state.modes.size();
      state.modes.push_back(mode->mode);
      device.describedModes.push_back(mode.get());
    }
    // Stored before the notice, so a callback that calls outputs() at once already sees the new
    // state.
    device.described = std::move(state);
    device.outputs->notice();
  }
  static void scale(void* data, kde_output_device_v2*, wl_fixed_t factor) {
    // wl_fixed_t counts in 1/256 steps: a raw 320 becomes a scale of 1.25.
    of(data).pending.scale = wl_fixed_to_double(factor);
  }
  static void edid(void* data, kde_output_device_v2*, const char* raw) {
    // An EDID that does not decode becomes an empty byte list, the same result as a device that
    // sends none.
    of(data).pending.edid = base64Decode(text(raw)).value_or(Bytes{});
  }
  static void enabled(void* data, kde_output_device_v2*, int32_t on) { of(data).pending.enabled = on != 0; }
  static void uuid(void* data, kde_output_device_v2*, const char* uuid) { of(data).pending.uuid = text(uuid); }
  static void serialNumber(void* data, kde_output_device_v2*, const char* serial) {
    of(data).pending.serialNumber = text(serial);
  }
  static void eisaId(void* data, kde_output_device_v2*, const char* eisa) { of(data).pending.eisaId = text(eisa); }
  static void capabilities(void* data, kde_output_device_v2*, uint32_t flags) { of(data).pending.capabilities = flags; }
  static void overscan(void* data, kde_output_device_v2*, uint32_t percent) { of(data).pending.overscan = percent; }
  // Empty, but still needed: libwayland aborts when an event arrives whose listener entry is null.
  static void vrrPolicy(void*, kde_output_device_v2*, uint32_t) {}
  static void rgbRange(void* data, kde_output_device_v2*, uint32_t range) { of(data).pending.rgbRange = range; }
  static void name(void* data, kde_output_device_v2*, const char* name) { of(data).pending.name = text(name); }
  static void highDynamicRange(void* data, kde_output_device_v2*, uint32_t on) {
    of(data).pending.highDynamicRange = on != 0;
  }
  static void sdrBrightness(void* data, kde_output_device_v2*, uint32_t nits) { of(data).pending.sdrBrightness = nits; }
  static void wideColorGamut(void* data, kde_output_device_v2*, uint32_t on) { of(data).pending.wideColorGamut = on != 0; }
  static void replicationSource(void* data, kde_output_device_v2*, const char* source) {
    of(data).pending.replicationSource = text(source);
  }
  // Events of the versions between HDR and mirroring that nothing here reads.
  static void ignored(void*, kde_output_device_v2*, uint32_t) {}
  static void ignoredText(void*, kde_output_device_v2*, const char*) {}
  static void ignoredLimits(void*, kde_output_device_v2*, uint32_t, uint32_t, uint32_t) {}
  static void ignoredOverrides(void*, kde_output_device_v2*, int32_t, int32_t, int32_t) {}

  static Mode& modeOf(void* data) { return *static_cast<Mode*>(data); }
  static void size(void* data, kde_output_device_mode_v2*, int32_t width, int32_t height) {
    modeOf(data).mode.width = width;
    modeOf(data).mode.height = height;
  }
  static void refresh(void* data, kde_output_device_mode_v2*, int32_t millihertz) {
    modeOf(data).mode.refresh = millihertz;
  }
  static void preferred(void* data, kde_output_device_mode_v2*) { modeOf(data).mode.preferred = true; }
  static void removed(void* data, kde_output_device_mode_v2*) {
    auto& mode = modeOf(data);
    auto& device = *mode.owner;
    // Cleared first, because the Mode it points to is destroyed at the end of this handler.
    if (device.current == &mode) device.current = nullptr;
    // The described state keeps its index until the next `done`; its object is gone.
    std::replace(device.describedModes.begin(), device.describedModes.end(), &mode, static_cast<Mode*>(nullptr));
    // Erasing destroys the Mode and, through its destructor, the proxy. `mode` dangles afterwards,
    // so this has to stay the last step.
    std::erase_if(device.modes, [&](const auto& known) { return known.get() == &mode; });
  }

  static void orderOutput(void* data, kde_output_order_v1*, const char* name) {
    // Names gather in the order they are sent and take effect together in orderDone(), so
    // outputs() does not see a partial order.
    static_cast<KWinOutputs*>(data)->orderPending_.push_back(text(name));
  }
  static void orderDone(void* data, kde_output_order_v1*) { static_cast<KWinOutputs*>(data)->orderDone(); }

  // The events up to newestDevice; the later ones never come at the versions bound.
  static constexpr kde_output_device_v2_listener deviceListener{
      &geometry,         &currentMode,   &mode,           &done,     &scale,     &edid,     &enabled, &uuid,
      &serialNumber,     &eisaId,        &capabilities,   &overscan, &vrrPolicy, &rgbRange, &name,
      &highDynamicRange, &sdrBrightness, &wideColorGamut,
      // auto_rotate_policy, icc_profile_path, brightness_metadata, brightness_overrides,
      // sdr_gamut_wideness, color_profile_source, brightness, color_power_tradeoff, dimming
      &ignored,          &ignoredText,   &ignoredLimits,  &ignoredOverrides, &ignored, &ignored, &ignored, &ignored,
      &ignored,          &replicationSource};
  // Entries are matched by position, so their order must follow the protocol's events. libwayland
  // keeps the pointer to the table instead of copying it, hence the static storage.
  static constexpr kde_output_device_mode_v2_listener modeListener{&size, &refresh, &preferred, &removed};
  static constexpr kde_output_order_v1_listener orderListener{&orderOutput, &orderDone};
};

// Both interfaces are required, since devices without management could be read but not changed.
// The output order is optional and not asked about here.
bool KWinOutputs::offeredBy(const WaylandConnection& connection) {
  return connection.isUsable() && !connection.globals(kde_output_management_v2_interface.name).empty() &&
         !connection.globals(kde_output_device_v2_interface.name).empty();
}

KWinOutputs::KWinOutputs(std::shared_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {
  if (!connection_->isUsable()) return;
  // A device global exists per output, so all of them are bound. Of the management and the order,
  // the first that binds is kept and later ones are skipped.
  for (const auto& global : connection_->globals()) {
    if (global.interface == kde_output_device_v2_interface.name) {
      addDevice(global);
    } else if (global.interface == kde_output_management_v2_interface.name && !management_) {
      management_ = reinterpret_cast<kde_output_management_v2*>(
          connection_->bind(global, kde_output_management_v2_interface, newestManagement));
      // Has to use the same cap as the bind above it, because apply() relies on this number to
      // decide which requests may be sent.
      managementVersion_ = WaylandConnection::boundVersion(global, newestManagement);
    } else if (global.interface == kde_output_order_v1_interface.name && !order_) {
      order_ = reinterpret_cast<kde_output_order_v1*>(connection_->bind(global, kde_output_order_v1_interface, newestOrder));
      kde_output_order_v1_add_listener(order_, &KWinOutputListeners::orderListener, this);
    }
  }
  // Keeps devices current after construction. The callbacks capture `this`, and the returned
  // handle is held in a member so that the registration lasts as long as the object does.
  listening_ = connection_->listen({[this](const WaylandConnection::Global& global) {
                                      if (global.interface == kde_output_device_v2_interface.name) addDevice(global);
                                    },
                                    [this](std::uint32_t global) { removeDevice(global); }, nullptr});
  // Every device describes itself, and the order comes, before the first question.
  if (!connection_->roundTrip(WaylandConnection::openingBound) || !connection_->roundTrip(WaylandConnection::openingBound))
    log().error("KWin did not describe its outputs in time");
  // The highest version on offer, for the log line alone; deviceVersion() answers a different
  // question, the lowest version bound.
  std::uint32_t deviceVersion = 0;
  for (const auto& global : connection_->globals(kde_output_device_v2_interface.name))
    deviceVersion = std::max(deviceVersion, global.version);
  log().notice("KWin offers output devices version {} (bound at {}), their management version {} (bound at {}){}",
               deviceVersion, std::min(deviceVersion, newestDevice),
               connection_->globals(kde_output_management_v2_interface.name).empty()
                   ? 0u
                   : connection_->globals(kde_output_management_v2_interface.name).front().version,
               managementVersion_, order_ ? ", and the outputs' order" : "");
}

KWinOutputs::~KWinOutputs() {
  // The proxies are destroyed before the flush, so their destroy requests leave with it.
  // `connection_` is a member and still valid throughout this body.
  devices_.clear();
  if (order_) kde_output_order_v1_destroy(order_);
  if (management_) kde_output_management_v2_destroy(management_);
  connection_->flush();
}

void KWinOutputs::addDevice(const WaylandConnection::Global& global) {
  auto device = std::make_unique<Device>();
  device->outputs = this;
  device->pending.global = global.name;
  device->proxy =
      reinterpret_cast<kde_output_device_v2*>(connection_->bind(global, kde_output_device_v2_interface, newestDevice));
  // A failed bind drops the device before it is listed, so entries in `devices_` have a proxy.
  if (!device->proxy) return;
  device->version = WaylandConnection::boundVersion(global, newestDevice);
  kde_output_device_v2_add_listener(device->proxy, &KWinOutputListeners::deviceListener, device.get());
  // Listed now, but outputs() and apply() pass over it until its first `done` has filled
  // `described`.
  devices_.push_back(std::move(device));
}

void KWinOutputs::removeDevice(std::uint32_t global) {
  const auto before = devices_.size();
  std::erase_if(devices_, [&](const auto& device) { return device->pending.global == global; });
  // Other globals can be withdrawn as well; an id that matches no device changes nothing and gives
  // no notice.
  if (devices_.size() != before) notice();
}

void KWinOutputs::orderDone() {
  orderNames_ = std::move(orderPending_);
  // A moved-from vector has an unspecified content, so it is emptied before names of the next
  // order are added.
  orderPending_.clear();
  notice();
}

std::uint32_t KWinOutputs::deviceVersion() const {
  std::uint32_t version = 0;
  // Zero marks that no device has been seen yet, so the first version is taken as it is and later
  // ones can just lower it: bound versions 5, 3 and 4 give 3.
  for (const auto& device : devices_) version = version == 0 ? device->version : std::min(version, device->version);
  return version;
}

void KWinOutputs::notice() {
  if (onNotice) onNotice();
}

std::vector<KWinOutputState> KWinOutputs::outputs() const {
  std::vector<KWinOutputState> out;
  for (const auto& device : devices_) {
    if (!device->described) continue;
    auto state = *device->described;
    const auto place = std::find(orderNames_.begin(), orderNames_.end(), state.name);
    // Places count from 1, and 0 means the order does not name the output. With the order DP-1,
    // HDMI-A-1, the second gets priority 2 and an unlisted DP-3 gets 0. It is worked out per call,
    // so a new order shows without a new `done`.
    state.priority = place == orderNames_.end() ? 0 : static_cast<std::uint32_t>(place - orderNames_.begin() + 1);
    out.push_back(std::move(state));
  }
  return out;
}

KWinOutputs::Outcome KWinOutputs::apply(const KWinConfiguration& configuration) {
  // Answered before the connection is looked at, so an empty configuration succeeds even without
  // management, and it does not raise the applied count.
  if (configuration.empty()) return Outcome::applied;
  if (!management_ || !connection_->isAlive()) return Outcome::gone;
  // A device that has not described itself counts as absent, since its mode list is not known yet.
  const auto deviceOf = [&](std::uint32_t global) -> Device* {
    for (const auto& device : devices_)
      if (device->pending.global == global && device->described) return device.get();
    return nullptr;
  };
  // All requests are checked before a configuration object exists, so a bad one leaves nothing
  // half sent. The first request that fails decides the outcome. A mode value is an index into
  // `describedModes`: with three modes 0 to 2 pass, while -1, 3 or a withdrawn mode give `gone`.
  for (const auto& request : configuration) {
    if (managementVersion_ < sinceOf(request.kind)) return Outcome::unsupported;
    const auto* device = deviceOf(request.output);
    if (!device) return Outcome::gone;
    if (request.kind == KWinRequest::Kind::mode &&
        (request.value < 0 || std::size_t(request.value) >= device->describedModes.size() ||
         !device->describedModes[std::size_t(request.value)]))
      return Outcome::gone;
  }
  // Empty until KWin answers, which keeps silence apart from a refusal. It lives on this stack
  // frame and the listener writes through its address, so the configuration must be destroyed
  // before the function returns.
  struct Answer {
    std::optional<bool> applied;
  } answer;
  static const kde_output_configuration_v2_listener listener{
      [](void* data, kde_output_configuration_v2*) {
        static_cast<Answer*>(data)->applied = true;
      },
      [](void* data, kde_output_configuration_v2*) {
        static_cast<Answer*>(data)->applied = false;
      },
      // From version 12, before `failed`.
      [](void*, kde_output_configuration_v2*, const char* reason) { log().notice("KWin says why: {}", text(reason)); }};
  auto* sent = kde_output_management_v2_create_configuration(management_);
  kde_output_configuration_v2_add_listener(sent, &listener, &answer);
  for (const auto& request : configuration) {
    // The lookup cannot come back null: the checks above passed, and no events are dispatched
    // between them and this loop.
    auto* device = deviceOf(request.output)->proxy;
    switch (request.kind) {
      case KWinRequest::Kind::enable:
        kde_output_configuration_v2_enable(sent, device, static_cast<int32_t>(request.value));
        break;
      case KWinRequest::Kind::mode:
        // The protocol wants the mode object, so the index is translated through the list that
        // matches the state callers were given.
        kde_output_configuration_v2_mode(sent, device,
                                         deviceOf(request.output)->describedModes[std::size_t(request.value)]->proxy);
        break;
      case KWinRequest::Kind::transform:
        kde_output_configuration_v2_transform(sent, device, static_cast<int32_t>(request.value));
        break;
      case KWinRequest::Kind::position:
        // `value` carries x and `y` carries y.
        kde_output_configuration_v2_position(sent, device, static_cast<int32_t>(request.value), request.y);
        break;
      case KWinRequest::Kind::scale:
        // Rounded to the protocol's 1/256 steps: 1.5 is sent as 384.
        kde_output_configuration_v2_scale(sent, device, wl_fixed_from_double(request.scale));
        break;
      case KWinRequest::Kind::overscan:
        kde_output_configuration_v2_overscan(sent, device, static_cast<uint32_t>(request.value));
        break;
      case KWinRequest::Kind::rgbRange:
        kde_output_configuration_v2_set_rgb_range(sent, device, static_cast<uint32_t>(request.value));
        break;
      case KWinRequest::Kind::priority:
        kde_output_configuration_v2_set_priority(sent, device, static_cast<uint32_t>(request.value));
        break;
      case KWinRequest::Kind::primary:
        kde_output_configuration_v2_set_primary_output(sent, device);
        break;
      case KWinRequest::Kind::hdr:
        kde_output_configuration_v2_set_high_dynamic_range(sent, device, static_cast<uint32_t>(request.value));
        break;
      case KWinRequest::Kind::sdrBrightness:
        kde_output_configuration_v2_set_sdr_brightness(sent, device, static_cast<uint32_t>(request.value));
        break;
      case KWinRequest::Kind::replicationSource:
        kde_output_configuration_v2_set_replication_source(sent, device, request.source.c_str());
        break;
    }
  }
  // The requests so far have merely filled the configuration; this one asks KWin to carry it out.
  kde_output_configuration_v2_apply(sent);
  // The answer can be set only by a dispatched event, so device events, and with them `onNotice`,
  // may run inside this call. Pointers to devices or modes taken earlier must not be used after
  // it.
  const bool answered = connection_->waitFor([&] { return answer.applied.has_value(); }, answerBound);
  // An answer that comes later is dropped with the configuration.
  kde_output_configuration_v2_destroy(sent);
  connection_->flush();
  // `noAnswer` leaves the result open: KWin may still have applied the change, or may do so later.
  if (!answered) return connection_->isAlive() ? Outcome::noAnswer : Outcome::gone;
  if (!*answer.applied) return Outcome::failed;
  ++applied_;
  return Outcome::applied;
}

}  // namespace tarnivox
