/*
 * Mirrors three system colour settings and forwards changes to the service. A switch records
 * whether it was accepted and then rereads everything, so the shown state comes from the system.
 * Warmth works the other way round: the local copy changes first and a timer sends it later.
 */
#include "Features/SystemColor/SystemColorModel.hpp"

#include <cmath>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

SystemColorModel::SystemColorModel(SystemColorService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), clock_(clock) {
  refresh();
}

void SystemColorModel::refresh() {
  // Each setting signals on its own as it is stored, so a listener to this first signal still sees
  // the old values of the other two.
  assignIfChanged(nightShift_, service_.nightShift(), [&] { emit nightShiftChanged(); });
  assignIfChanged(trueTone_, service_.trueTone(), [&] { emit trueToneChanged(); });
  assignIfChanged(grayscale_, service_.grayscale(), [&] { emit grayscaleChanged(); });
}

void SystemColorModel::setNightShift(bool on) { finish(service_.setNightShift(on)); }

void SystemColorModel::setTrueTone(bool on) { finish(service_.setTrueTone(on)); }

void SystemColorModel::setGrayscale(bool on) { finish(service_.setGrayscale(on)); }

void SystemColorModel::finish(bool accepted) {
  setFailed(!accepted);
  refresh();  // show what the system holds after the attempt, whatever it answered
}

void SystemColorModel::setFailed(bool failed) {
  assignIfChanged(failed_, failed, [&] { emit failedChanged(); });
}

void SystemColorModel::setNightShiftStrength(double strength) {
  if (!std::isfinite(strength)) return;  // no warmth: nothing to show or send
  if (nightShift_ && nightShift_->strength != strength) {
    nightShift_->strength = strength;
    emit nightShiftChanged();
  }
  // Later changes ride on the pending send, which takes the newest value.
  if (pendingStrength_) return;
  // Strengths 0.4, 0.5 and 0.6 set at 0, 5 and 10 ms lead to one send of 0.6 at about 16 ms.
  pendingStrength_ = clock_.schedule(strengthDelay, [this] { sendStrength(); });
}

void SystemColorModel::sendStrength() {
  // Cleared before sending, because a set timer stops setNightShiftStrength from scheduling the
  // next send.
  pendingStrength_.reset();
  // The setting may have vanished in a refresh while the timer ran.
  if (!nightShift_) return;
  setFailed(!service_.setNightShiftStrength(nightShift_->strength));
}

bool SystemColorModel::has(PanelWidget widget) const {
  // Naming every widget instead of using a default lets compiler warnings point out one added
  // later.
  switch (widget) {
    case PanelWidget::nightShift:
      return nightShift_.has_value();
    case PanelWidget::trueTone:
      return trueTone_.has_value();
    case PanelWidget::grayscale:
      return grayscale_.has_value();
    case PanelWidget::presets:
    case PanelWidget::desk:
    case PanelWidget::displays:
    case PanelWidget::virtualScreens:
    case PanelWidget::studio:
      return false;
  }
  return false;
}

}  // namespace tarnivox
