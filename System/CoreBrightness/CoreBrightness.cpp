/*
 * Answers Night Shift and True Tone requests from the state held in DeskState. Getters look at it
 * through read; setters first record the request and then apply it through changeSystemState, so a
 * refused request is recorded too. CoreBrightness and the clients it makes hold a bare pointer to
 * the same DeskState, which must outlive them and through which a change by one client is seen by
 * the others.
 */
#include "System/CoreBrightness/CoreBrightness.hpp"

#include <cstring>

namespace tarnivox {

namespace {

// The number of bytes written is the size of T, so the type of the desk field decides the record
// layout: widening one would overwrite its neighbour. The offset is not checked against the
// record's end.
template <class T>
void put(BlueLightClient::StatusRecord& record, std::size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}

std::string onOff(bool on) { return on ? "on" : "off"; }

}  // namespace

bool BlueLightClient::getBlueLightStatus(StatusRecord* status) const {
  if (!status) return false;
  return desk_->read([&](const Desk& desk) {
    const auto& night = desk.coreBrightness.nightShift;
    // Tested before the first write, so a failed request leaves the caller's record as it was.
    if (night.unreadable) return false;
    (*status)[1] = night.enabled ? 1 : 0;
    // The five values fill bytes 4 to 23 without gaps. An end time of 07:00 puts 7 at offset 16
    // and 0 at offset 20. Bytes other than these and byte 1 keep what the caller had there.
    put(*status, 4, night.mode);
    put(*status, 8, night.startHour);
    put(*status, 12, night.startMinute);
    put(*status, 16, night.endHour);
    put(*status, 20, night.endMinute);
    return true;
  });
}

bool BlueLightClient::getStrength(float* strength) const {
  if (!strength) return false;
  return desk_->read([&](const Desk& desk) {
    const auto& night = desk.coreBrightness.nightShift;
    if (night.strengthUnreadable) return false;
    *strength = night.strength;
    return true;
  });
}

bool BlueLightClient::setEnabled(bool enabled) {
  desk_->record("Night Shift " + onOff(enabled));
  bool accepted = false;
  desk_->changeSystemState([&](Desk& desk) {
    auto& night = desk.coreBrightness.nightShift;
    if (night.refuses) return;
    night.enabled = enabled;
    accepted = true;
  });
  return accepted;
}

bool BlueLightClient::setStrength(float strength, bool commit) {
  desk_->record("Night Shift strength " + std::to_string(strength) + (commit ? " commit" : ""));
  bool accepted = false;
  desk_->changeSystemState([&](Desk& desk) {
    auto& night = desk.coreBrightness.nightShift;
    // The range test is negated as a whole so that NaN, for which both comparisons are false, is
    // refused as well. `commit` affects only the recorded text.
    if (night.refuses || !(strength >= 0 && strength <= 1)) return;
    night.strength = strength;
    accepted = true;
  });
  return accepted;
}

bool AdaptationClient::supported() const {
  return desk_->read([](const Desk& desk) { return desk.coreBrightness.trueTone.supported; });
}

bool AdaptationClient::available() const {
  return desk_->read([](const Desk& desk) { return desk.coreBrightness.trueTone.available; });
}

bool AdaptationClient::getEnabled() const {
  return desk_->read([](const Desk& desk) { return desk.coreBrightness.trueTone.enabled; });
}

bool AdaptationClient::setEnabled(bool enabled) {
  desk_->record("True Tone " + onOff(enabled));
  bool accepted = false;
  desk_->changeSystemState([&](Desk& desk) {
    auto& tone = desk.coreBrightness.trueTone;
    // A change needs both support and availability, while getEnabled returns the stored flag
    // whatever these two say.
    if (tone.refuses || !tone.supported || !tone.available) return;
    tone.enabled = enabled;
    accepted = true;
  });
  return accepted;
}

std::optional<CoreBrightness> CoreBrightness::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return CoreBrightness(desk);
}

bool CoreBrightness::hasClass(std::string_view name) const {
  return (name == blueLightClassName || name == adaptationClassName) && !desk_->isMissing(std::string(name));
}

// A class that is missing takes all its selectors with it. Otherwise the desk is asked about the
// joined name, such as "CBBlueLightClient.getStrength:".
bool CoreBrightness::instancesRespond(std::string_view className, std::string_view selector) const {
  return hasClass(className) && !desk_->isMissing(std::string(className) + "." + std::string(selector));
}

}  // namespace tarnivox
