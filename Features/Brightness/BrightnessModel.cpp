/*
 * Holds the published levels and backends and carries changes to and from the service. Every level
 * sent to a display passes through write(), which publishes first and re-reads the display on
 * failure; apply() adds the change hook and the sync targets after a success. Changes made outside
 * arrive from the service's observer or from the poll and meet in noticeExternalChange, which
 * drops those that match the published level.
 */
#include "Features/Brightness/BrightnessModel.hpp"

#include <chrono>
#include <cmath>
#include <exception>

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {
constexpr auto pollInterval = std::chrono::seconds(1);

// Replaces the entry, or removes it when there is no value; true when something changed.
template <class Map, class Value>
bool store(Map& map, DisplayID display, const std::optional<Value>& value) {
  const auto it = map.find(display);
  if (!value) {
    if (it == map.end()) return false;
    map.erase(it);
    return true;
  }
  if (it == map.end()) {
    map.emplace(display, *value);
    return true;
  }
  // The callback is empty because the signal is left to the caller, which emits it when store
  // returns true.
  return assignIfChanged(it->second, *value, [] {});
}
}  // namespace

BrightnessModel::BrightnessModel(BrightnessService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), clock_(clock) {}

std::optional<Brightness> BrightnessModel::level(DisplayID display) const {
  const auto it = levels_.find(display);
  if (it == levels_.end()) return std::nullopt;
  return it->second;
}

std::optional<BrightnessBackend> BrightnessModel::backend(DisplayID display) const {
  const auto it = backends_.find(display);
  if (it == backends_.end()) return std::nullopt;
  return it->second;
}

void BrightnessModel::publish(DisplayID display, std::optional<Brightness> level) {
  if (store(levels_, display, level)) emit levelsChanged();
}

QCoro::Task<bool> BrightnessModel::write(Brightness level, DisplayID display) {
  // Published before the hardware is touched.
  publish(display, level);
  // The model may be destroyed while the write is suspended, so no member may be touched after the
  // await until this pointer has been checked.
  const QPointer<BrightnessModel> self(this);
  std::string failure;
  try {
    co_await service_.apply(level, display);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!self) co_return false;
  if (failure.empty()) co_return true;
  log_.error("Set brightness failed for display {}: {}", display, failure);
  // If the service has no level to give, the entry is removed and the display counts as unknown.
  publish(display, service_.brightness(display));
  co_return false;
}

void BrightnessModel::writeSyncTargets(DisplayID display, Brightness level) {
  if (!syncTargets) return;
  // Targets get write(), not apply(), so a synced display runs no hook and passes its level on to
  // no further displays. The writes are not awaited, and each handles its own failure.
  for (const auto& [target, targetLevel] : syncTargets(display, level)) (void)write(targetLevel, target);
}

void BrightnessModel::set(float value, DisplayID display) { (void)apply(value, display); }

QCoro::Task<bool> BrightnessModel::apply(float value, DisplayID display) {
  const Brightness level(value);
  const QPointer<BrightnessModel> self(this);
  if (!co_await write(level, display) || !self) co_return false;
  if (onChange) onChange(display, level);
  writeSyncTargets(display, level);
  co_return true;
}

void BrightnessModel::refresh(DisplayID display) {
  publish(display, service_.brightness(display));
  // levelsChanged has already gone out here, so its listeners may still see the old backend.
  if (store(backends_, display, service_.backend(display))) emit backendsChanged();
  // The service may call back after the model is gone, hence the guarded pointer.
  service_.observeExternalChanges(display, [model = QPointer<BrightnessModel>(this)](DisplayID changed) {
    if (model) model->noticeExternalChange(changed);
  });
}

// A display without a published level never counts as holding one, so its first level is let
// through.
bool BrightnessModel::holdsWithin(DisplayID display, Brightness level) const {
  const auto held = this->level(display);
  return held && std::abs(held->value() - level.value()) < externalChangeThreshold;
}

void BrightnessModel::noticeExternalChange(DisplayID display) {
  const auto now = service_.brightness(display);
  // The comparison is with the last published level, so slow drift adds up: from 0.500 a move to
  // 0.5015 is ignored, but the next one to 0.503 is published.
  if (!now || holdsWithin(display, *now)) return;
  publish(display, *now);
  writeSyncTargets(display, *now);
}

void BrightnessModel::follow(const BrightnessLevels& targets) {
  for (const auto& [display, level] : targets) {
    if (!holdsWithin(display, level)) (void)write(level, display);
  }
}

std::optional<Brightness> BrightnessModel::current(DisplayID display) const { return service_.brightness(display); }

bool BrightnessModel::step(bool up, bool fine, DisplayID display) {
  // Steps from the service's level, so a key builds on an outside change that has not been
  // published yet.
  const auto now = current(display);
  if (!now) return false;
  set(now->stepped(up, fine).value(), display);
  return true;
}

void BrightnessModel::setPollsExternalChanges(bool on) {
  if (on == pollsExternalChanges()) return;
  if (poll_) {
    poll_.reset();
    // A poll stopped in its sleep still makes the pass it was waiting for, at once.
    lastPass_ = clock_.schedule(std::chrono::nanoseconds::zero(), [this] { pollPass(); });
  }
  if (on) poll_ = clock_.repeat(pollInterval, [this] { pollPass(); });
}

void BrightnessModel::pollPass() {
  // Only the built-in panel's service reports levels that change by themselves.
  const BrightnessBackends backends = backends_;
  // Walks a copy, because noticeExternalChange emits signals and a listener that calls refresh()
  // could change backends_ during the loop.
  for (const auto& [display, backend] : backends) {
    if (backend == BrightnessBackend::hardware) noticeExternalChange(display);
  }
}

}  // namespace tarnivox
