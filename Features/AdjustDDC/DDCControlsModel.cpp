/*
 * Keeps a map of each monitor's volume, mute and contrast in step with the hardware. refresh()
 * reads it anew, while the setters change the map and queue raw values with send(). A drain()
 * coroutine per display and code does the writing, and fail() removes a monitor whose writes keep
 * failing. The shared maps have no lock, so calls and coroutine resumptions must stay on one
 * thread.
 */
#include "Features/AdjustDDC/DDCControlsModel.hpp"

#include <algorithm>
#include <array>
#include <exception>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/ClosedRange.hpp"
#include "Entities/DDC/DDCErrorText.hpp"
#include "Features/AdjustDDC/DDCLevel.hpp"

namespace tarnivox {

namespace {

constexpr std::uint16_t kMuteOn = 1;
constexpr std::uint16_t kMuteOff = 2;
// Failed writes in a row after which a monitor's controls are hidden until the next refresh.
constexpr int kFailuresTolerated = 2;
// The order a refresh reads them in.
constexpr std::array<VCPCode, 3> kReadOrder = {VCPCode::volume, VCPCode::mute, VCPCode::contrast};

}  // namespace

DDCControlsModel::DDCControlsModel(DDCService& service, const AudioOutputSource* audioOutput, QObject* parent)
    : QObject(parent), service_(service), audioOutput_(audioOutput) {}

void DDCControlsModel::setControls(ControlsMap controls) {
  assignIfChanged(controls_, std::move(controls), [&] { emit controlsChanged(); });
  // The volume keys may now go to a monitor: the sound's output is followed from here on.
  if (audioOutput_ && !controls_.empty()) audioOutput_->follow();
}

// A failed read becomes an empty result, so one silent control does not end the refresh for the
// others.
QCoro::Task<std::optional<VCPValue>> DDCControlsModel::readControl(VCPCode code, DisplayID display) {
  try {
    co_return co_await service_.read(code, display);
  } catch (const std::exception& error) {
    logger_.debug("DDC read {} failed on {}: {}", vcpCodeName(code), display, ddcErrorText(error));
  }
  co_return std::nullopt;
}

QCoro::Task<void> DDCControlsModel::refresh() {
  // Each co_await lets a second refresh start. If the first holds token 1 and a second raises
  // generation_ to 2, the first sees the mismatch after its reads and drops its results.
  const int token = ++generation_;
  ControlsMap fresh;
  DDCLevel::Maxima freshMaxima;
  const auto displays = co_await service_.controllableDisplays();  // a set: ascending
  for (const auto display : displays) {
    Controls controls;
    for (const auto code : kReadOrder) {
      const auto reading = co_await readControl(code, display);
      // A zero maximum would make DDCLevel::of() divide by zero, so the control counts as absent.
      if (!reading || reading->maximum == 0) continue;
      freshMaxima[{display, code}] = reading->maximum;
      if (code == VCPCode::volume) controls.volume = DDCLevel::of(*reading);
      if (code == VCPCode::mute) controls.isMuted = reading->current == kMuteOn;
      if (code == VCPCode::contrast) controls.contrast = DDCLevel::of(*reading);
    }
    if (controls.volume || controls.isMuted || controls.contrast) fresh[display] = controls;
  }
  if (generation_ != token) co_return;
  // The maxima go in before setControls() emits its signal, since a slot that calls a setter
  // scales its value with them.
  maxima_ = std::move(freshMaxima);
  failures_.clear();
  setControls(std::move(fresh));
}

std::uint16_t DDCControlsModel::raw(float level, VCPCode code, DisplayID display) const {
  return DDCLevel::raw(level, maxima_, {display, code});
}

// Changing the volume also unmutes, even at level 0. The unmute is queued ahead of the volume, but
// under its own key, so the volume write does not wait for it to finish.
void DDCControlsModel::setVolume(float level, DisplayID display) {
  const auto it = controls_.find(display);
  if (it == controls_.end() || !it->second.volume) return;
  const float limited = unitLimited(level);
  auto controls = controls_;
  auto& changed = controls[display];
  if (changed.isMuted == true) {
    send(VCPCode::mute, kMuteOff, display);
    changed.isMuted = false;
  }
  changed.volume = limited;
  setControls(std::move(controls));
  send(VCPCode::volume, raw(limited, VCPCode::volume, display), display);
  if (onVolumeChange) onVolumeChange(display, limited, false);
}

void DDCControlsModel::setMuted(bool muted, DisplayID display) {
  const auto it = controls_.find(display);
  if (it == controls_.end() || !it->second.isMuted) return;
  auto controls = controls_;
  controls[display].isMuted = muted;
  // A monitor can offer mute without volume; listeners then get a volume of 0.
  const float volume = controls[display].volume.value_or(0);
  setControls(std::move(controls));
  send(VCPCode::mute, muted ? kMuteOn : kMuteOff, display);
  if (onVolumeChange) onVolumeChange(display, volume, muted);
}

void DDCControlsModel::setContrast(float level, DisplayID display) {
  const auto it = controls_.find(display);
  if (it == controls_.end() || !it->second.contrast) return;
  const float limited = unitLimited(level);
  auto controls = controls_;
  controls[display].contrast = limited;
  setControls(std::move(controls));
  send(VCPCode::contrast, raw(limited, VCPCode::contrast, display), display);
}

bool DDCControlsModel::stepVolume(DisplayID display, bool up, bool fine) {
  const auto it = controls_.find(display);
  if (it == controls_.end() || !it->second.volume) return false;
  setVolume(Brightness(*it->second.volume).stepped(up, fine).value(), display);
  return true;
}

bool DDCControlsModel::toggleMute(DisplayID display) {
  const auto it = controls_.find(display);
  if (it == controls_.end() || !it->second.isMuted) return false;
  setMuted(!*it->second.isMuted, display);
  return true;
}

bool DDCControlsModel::handleVolumeKey(VolumeKeyPress press, const std::vector<Display>& displays) {
  if (!audioOutput_) return false;
  std::vector<Display> controllable;
  std::copy_if(displays.begin(), displays.end(), std::back_inserter(controllable),
               [&](const Display& display) { return controls_.contains(display.id()); });
  const auto target = audioOutput_->outputDisplay(controllable);
  if (!target) return false;
  switch (press.key) {
    case VolumeKeyPress::Key::up:
    case VolumeKeyPress::Key::down:
      return stepVolume(*target, press.key == VolumeKeyPress::Key::up, press.isFine);
    case VolumeKeyPress::Key::mute:
      if (!press.isRepeat) return toggleMute(*target);
      // A held mute key toggles once; its repeats are swallowed.
      {
        const auto it = controls_.find(*target);
        return it != controls_.end() && it->second.isMuted.has_value();
      }
  }
  return false;
}

// Write coalescing: one running write task per display and code, which always writes the
// newest value waiting for that key.
void DDCControlsModel::send(VCPCode code, std::uint16_t value, DisplayID display) {
  const Key key{display, code};
  // Overwrites a value still waiting. If 30 is being written while 31, 32 and 33 arrive, only 33
  // is written next.
  pending_[key] = value;
  // A failed insert means that a drain for this key is running; it looks in pending_ again after
  // its write, so a second one is not started.
  if (!drains_.insert(key).second) return;
  (void)drain(key);
}

QCoro::Task<void> DDCControlsModel::drain(Key key) {
  // The entry is looked up anew each round, because send() and fail() can change pending_ while
  // the write is suspended.
  for (auto it = pending_.find(key); it != pending_.end(); it = pending_.find(key)) {
    const std::uint16_t value = it->second;
    try {
      co_await service_.write(key.code, value, key.display);
      // Success on one control clears the count for the whole display, so only failures without a
      // success between them add up.
      failures_.erase(key.display);
    } catch (const std::exception& error) {
      logger_.error("DDC write {} failed on {}: {}", vcpCodeName(key.code), key.display, ddcErrorText(error));
      // The failed value is not retried: unless a different one came in meanwhile, it is dropped
      // below.
      fail(key.display);
    }
    // A different value arrived during the write: the loop writes it next.
    if (const auto same = pending_.find(key); same != pending_.end() && same->second == value) pending_.erase(same);
  }
  // No suspension lies between the last lookup and this erase, so a send() cannot leave a value
  // behind with no drain to write it.
  drains_.erase(key);
}

void DDCControlsModel::fail(DisplayID display) {
  // The first two failures return here and the third hides the monitor; the count is shared by its
  // three controls.
  if (++failures_[display] <= kFailuresTolerated) return;
  logger_.notice("Display {} stopped answering DDC; hiding its controls until the next refresh", display);
  auto controls = controls_;
  controls.erase(display);
  setControls(std::move(controls));
  // Drains still running for this display's other controls then find nothing waiting and end.
  std::erase_if(pending_, [&](const auto& entry) { return entry.first.display == display; });
}

}  // namespace tarnivox
