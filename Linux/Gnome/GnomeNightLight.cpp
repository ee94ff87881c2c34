/*
 * Shows GNOME's Night Light as the Night Shift state and changes it through GSettings. Each
 * question or change starts with read(), which opens the settings on first use and takes all five
 * keys afresh; when they cannot be had, the state is empty and a change reports failure. Whether
 * the screens are warm now is the colour daemon's word, or else worked out from the settings, the
 * sun's times and the clock. A switch writes the key first and then has the daemon's object read
 * again.
 */
#include "Linux/Gnome/GnomeNightLight.hpp"

#include "Linux/Gnome/GioLibrary.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "Linux/Gnome/GnomeColorDaemon.hpp"
#include "Linux/X11Gamma/X11GammaColorTemperature.hpp"

namespace tarnivox {

namespace {

constexpr char enabledKey[] = "night-light-enabled";
constexpr char temperatureKey[] = "night-light-temperature";
constexpr char automaticKey[] = "night-light-schedule-automatic";
constexpr char fromKey[] = "night-light-schedule-from";
constexpr char toKey[] = "night-light-schedule-to";
constexpr std::array<const char*, 5> keys{enabledKey, temperatureKey, automaticKey, fromKey, toKey};

constexpr int minutesPerDay = 24 * 60;

const RuntimeFunctions<GioFunctions>& gioLibrary() { return RuntimeFunctions<GioFunctions>::shared(); }

// Minutes after midnight of a time in hours, within the day.
int minutesOf(double hours) {
  if (!std::isfinite(hours)) return 0;
  // The remainder comes before the rounding to keep the number small, and the second one catches a
  // rounding up to midnight: 20.25 gives 1215, 23.999 rounds to 1440 and becomes 0. A negative
  // time counts back from midnight, so -1 gives 1380.
  const auto minutes = static_cast<long>(std::lround(std::fmod(hours, 24.0) * 60)) % minutesPerDay;
  return static_cast<int>(minutes < 0 ? minutes + minutesPerDay : minutes);
}

int localMinuteOf(Date date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local.tm_hour * 60 + local.tm_min;
}

// GIO's shared connection to the session bus, which dconf writes through, would end the whole
// program (SIGTERM) when the bus closes it; what happens then is the application's to decide.
void keepRunningWhenTheBusCloses(const GioFunctions& gio) {
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;  // no session bus: GNOME's settings then stay as they are
  gio.dbus_connection_set_exit_on_close(bus, FALSE);
  gio.object_unref(bus);
}

}  // namespace

// GNOME's settings: one GSettings object, whose change notices GIO hands to a main context of its
// own, emptied at every reading (nobody listens: each reading asks afresh).
struct GnomeNightLight::Settings {
  Settings(const GioFunctions& functions, GSettingsSchema* found) : gio(functions) {
    context = gio.main_context_new();
    // A GSettings object delivers its notices to the context that is the thread's default when it
    // is made. The push therefore surrounds just that call, and the rest of the thread keeps its
    // own default.
    gio.main_context_push_thread_default(context);
    settings = gio.new_full(found, nullptr, nullptr);
    gio.main_context_pop_thread_default(context);
  }
  ~Settings() {
    drain();
    gio.object_unref(settings);
    gio.main_context_unref(context);
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  void drain() const {
    // FALSE means do not wait: the loop ends as soon as nothing is ready.
    while (gio.main_context_iteration(context, FALSE) != FALSE) {
    }
  }

  // The key's value when it is of `type`.
  template <class T, class Get>
  std::optional<T> value(const char* key, GVariantClass type, Get get) const {
    GVariant* read = gio.get_value(settings, key);
    if (read == nullptr) return std::nullopt;
    std::optional<T> out;
    // The class is checked before the getter runs, as GLib's getters demand a value of their own
    // type. A value of another kind comes out empty, not as zero.
    if (gio.classify(read) == type) out = static_cast<T>(get(read));
    // get_value hands over a reference, which is released whether or not the type fitted.
    gio.unref(read);
    return out;
  }
  std::optional<bool> boolean(const char* key) const {
    return value<bool>(key, G_VARIANT_CLASS_BOOLEAN, [this](GVariant* v) { return gio.get_boolean(v) != FALSE; });
  }
  std::optional<std::uint32_t> unsignedValue(const char* key) const {
    return value<std::uint32_t>(key, G_VARIANT_CLASS_UINT32, gio.get_uint32);
  }
  std::optional<double> real(const char* key) const { return value<double>(key, G_VARIANT_CLASS_DOUBLE, gio.get_double); }

  // False when GIO refuses (a key the administrator locked, a value out of range).
  bool set(const char* key, GVariant* value) { return gio.set_value(settings, key, value) != FALSE; }

  const GioFunctions& gio;
  GMainContext* context = nullptr;
  GSettings* settings = nullptr;
};

struct GnomeNightLight::Values {
  bool enabled = false;
  std::uint32_t temperature = 0;
  bool automatic = false;
  double from = 0;
  double to = 0;
};

GnomeNightLight::GnomeNightLight(QDBusConnection bus, Clock& clock)
    : clock_(clock), daemon_(std::make_unique<GnomeColorDaemon>(std::move(bus))) {
  logger_.notice("No True Tone or grayscale switch on GNOME; both hidden");
}

GnomeNightLight::~GnomeNightLight() {
  // What was written reaches GNOME's settings before the run ends.
  if (settings_ && wrote_) settings_->gio.sync();
}

std::uint32_t GnomeNightLight::temperature(double strength) {
  const double kelvin = std::round(X11GammaColorTemperature::kelvin(strength));
  // The key holds whole kelvins, hence the rounding; the clamp keeps the number within this
  // class's own limits.
  return static_cast<std::uint32_t>(std::clamp(kelvin, double(warmestKelvin), double(coolestKelvin)));
}

double GnomeNightLight::strength(std::uint32_t kelvin) {
  const double neutral = X11GammaColorTemperature::kelvin(0), warmest = X11GammaColorTemperature::kelvin(1);
  // A straight line between the two ends: if neutral were 6500 and warmest 2700, 4600 would give
  // 1900 / 3800 = 0.5. A temperature cooler than neutral gives 0, one warmer than the warmest
  // gives 1.
  return std::clamp((neutral - double(kelvin)) / (neutral - warmest), 0.0, 1.0);
}

NightShiftState::Schedule GnomeNightLight::schedule(bool automatic, double from, double to) {
  if (automatic) return NightShiftState::Schedule::sunsetToSunrise();
  const int start = minutesOf(from), end = minutesOf(to);
  // Compared in whole minutes, so 20.0 and 20.005 are both 1200 and count as equal. Equal hours
  // span the whole day in withinHours() too, which amounts to no schedule.
  if (start == end) return NightShiftState::Schedule::off();
  return NightShiftState::Schedule::custom(start, end);
}

bool GnomeNightLight::withinHours(int minute, double from, double to) {
  double now = minute / 60.0;
  // An end at or before the start belongs to the next day. From 20 to 6 becomes 20 to 30: at 2:00
  // `now` becomes 26 and is inside, at 12:00 it becomes 36 and is outside. The start is included,
  // the end is not.
  if (to <= from) to += 24;
  if (now < from && now < to) now += 24;
  return now >= from && now < to;
}

GnomeNightLight::Settings* GnomeNightLight::settings() const {
  if (opened_) return settings_.get();
  // Set before the attempt, so a failure is final for this object and its reason is logged once.
  opened_ = true;
  const auto& gio = gioLibrary();
  if (!gio) {
    logger_.error("GIO unavailable ({}); Night Shift hidden", gio.error());
    return nullptr;
  }
  GSettingsSchemaSource* source = gio->schema_source_get_default();
  // TRUE searches the parent sources as well. The lookup is needed because GIO ends the program
  // when asked for settings whose schema is not installed.
  GSettingsSchema* found = source ? gio->schema_source_lookup(source, schema, TRUE) : nullptr;
  if (found == nullptr) {
    logger_.notice("GNOME's Night Light settings ({}) are not installed; Night Shift hidden", schema);
    return nullptr;
  }
  // Reading a key the schema lacks would also end the program, so all five are checked before any
  // is read.
  const auto missing = std::find_if(keys.begin(), keys.end(),
                                    [&](const char* key) { return gio->schema_has_key(found, key) == FALSE; });
  // GIO without a store of its own keeps settings in memory, where GNOME never sees them.
  GSettingsBackend* backend = gio->backend_get_default();
  // The name is copied while the back end is still referenced.
  const std::string store = gio->type_name_from_instance(reinterpret_cast<GTypeInstance*>(backend));
  gio->object_unref(backend);
  if (missing != keys.end()) {
    logger_.notice("GNOME's Night Light settings lack {}; Night Shift hidden", *missing);
  } else if (store == "GMemorySettingsBackend" || store == "GNullSettingsBackend") {
    logger_.notice("GIO keeps settings only in this process ({}); Night Shift hidden", store);
  } else {
    settings_ = std::make_unique<Settings>(*gio, found);
    keepRunningWhenTheBusCloses(*gio);
  }
  // Reached with or without usable settings. The GSettings object holds its own reference to the
  // schema.
  gio->schema_unref(found);
  return settings_.get();
}

std::optional<GnomeNightLight::Values> GnomeNightLight::read() const {
  auto* settings = this->settings();
  if (settings == nullptr) return std::nullopt;
  settings->drain();
  const auto enabled = settings->boolean(enabledKey);
  const auto temperature = settings->unsignedValue(temperatureKey);
  const auto automatic = settings->boolean(automaticKey);
  const auto from = settings->real(fromKey);
  const auto to = settings->real(toKey);
  // All or nothing: one unreadable key empties the whole reading. The next reading tries again,
  // but the error is logged only once.
  if (!enabled || !temperature || !automatic || !from || !to) {
    if (!unreadableSaid_) logger_.error("GNOME's Night Light settings are not of the kinds GNOME writes; Night Shift hidden");
    unreadableSaid_ = true;
    return std::nullopt;
  }
  return Values{*enabled, *temperature, *automatic, *from, *to};
}

bool GnomeNightLight::isOnNow(const Values& values) const {
  // Empty while the daemon is silent and just after a change of ours; the settings, which already
  // hold that change, then decide.
  if (const auto active = daemon_->active()) return *active;
  // An unknown "until tomorrow" counts as not in force.
  if (!values.enabled || daemon_->disabledUntilTomorrow().value_or(false)) return false;
  double from = values.from, to = values.to;
  // Without the sun's times GNOME goes by the hours.
  if (const auto sun = daemon_->sunTimes(); values.automatic && sun) {
    from = sun->sunset;
    to = sun->sunrise;
  }
  return withinHours(localMinuteOf(clock_.now()), from, to);
}

std::optional<NightShiftState> GnomeNightLight::nightShift() const {
  const auto values = read();
  if (!values) return std::nullopt;
  return NightShiftState{isOnNow(*values), strength(values->temperature),
                         schedule(values->automatic, values->from, values->to)};
}

bool GnomeNightLight::setNightShift(bool on) {
  const auto values = read();
  if (!values) return report(false, "Night Shift");
  bool accepted = true;
  // Only the write is skipped when the key already agrees. Switching on must still take back an
  // "off until tomorrow", during which the key can stay true.
  if (values->enabled != on) {
    // The new variant's reference is a floating one that set_value takes over, so it is not
    // released here.
    accepted = settings_->set(enabledKey, settings_->gio.new_boolean(on ? TRUE : FALSE));
    wrote_ = wrote_ || accepted;
  }
  if (accepted && on) daemon_->resumeTonight();
  // Comes last, so that the daemon's earlier answer no longer hides the new setting from
  // isOnNow().
  if (accepted) daemon_->expectChange();
  return report(accepted, "Night Shift");
}

bool GnomeNightLight::setNightShiftStrength(double strength) {
  const auto values = read();
  if (!values) return report(false, "Night Shift strength");
  const auto kelvin = temperature(strength);
  // Compared as rounded kelvins: a strength too close to the present one to change the number
  // succeeds without a write.
  if (values->temperature == kelvin) return true;
  const bool accepted = settings_->set(temperatureKey, settings_->gio.new_uint32(kelvin));
  wrote_ = wrote_ || accepted;
  return report(accepted, "Night Shift strength");
}

// Fails whatever is asked and touches no setting, as there is no such switch here.
bool GnomeNightLight::setTrueTone(bool) { return report(false, "True Tone"); }

bool GnomeNightLight::report(bool accepted, std::string_view change) const {
  if (!accepted) logger_.error("{} change failed", change);
  return accepted;
}

}  // namespace tarnivox
