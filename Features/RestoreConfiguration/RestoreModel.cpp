/*
 * Remembers display configurations and puts one back when a display has newly appeared. Display
 * changes update the set of known displays and restart a timer; settle() then captures, restores
 * or leaves things alone. A restore records the earlier configuration, applies the plan and shows
 * a notice, and undo() works from that record until dismiss() drops it. The flags appeared_ and
 * holdsProfile_ carry what happened between settles.
 */
#include "Features/RestoreConfiguration/RestoreModel.hpp"

#include <charconv>
#include <exception>
#include <map>
#include <utility>

namespace tarnivox {

namespace {

// The shortest text that reads back as the same number, with at least one digit after the point.
std::string rateText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A whole number gets a decimal part, so 60 reads 60.0, while 59.94 stays as it is. The letters
  // keep exponents, inf and nan from getting one.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

RestoreModel::RestoreModel(DisplayRepository& repository, DisplayArrangementService& arrangement,
                           SettingsStore& defaults, Clock& clock, Duration settleDelay, Duration adoptWindow,
                           QObject* parent)
    : QObject(parent),
      repository_(repository),
      arrangement_(arrangement),
      defaults_(defaults),
      clock_(clock),
      settleDelay_(settleDelay),
      adoptWindow_(adoptWindow) {
  if (const auto data = defaults_.jsonData(profilesKey)) {
    try {
      profiles_ = DisplayProfiles::fromJson(*data);
    } catch (const std::exception&) {
    }
  }
}

bool RestoreModel::isEnabled() const { return defaults_.boolValue(enabledKey, true); }

void RestoreModel::displaysChanged() {
  std::set<DisplayID> ids;
  for (const auto& placement : arrangement_.placements())
    if (!placement.isVirtual) ids.insert(placement.id);
  // From known {1, 2} to {2, 3}, display 3 is new and counts as an appearance; to {1}, nothing
  // appeared but the set differs, which ends the hold. The flag stays set until the next settle,
  // so further changes before it do not lose the appearance.
  if (!std::includes(known_.begin(), known_.end(), ids.begin(), ids.end())) appeared_ = true;
  if (ids != known_) holdsProfile_ = false;
  known_ = std::move(ids);
  pending_ = clock_.schedule(settleDelay_, [this] {
    pending_.reset();
    settle();
  });
}

void RestoreModel::snapshot() {
  adoptUntil_ = clock_.monotonicNow() + adoptWindow_;
  holdsProfile_ = false;
  capture();
}

std::vector<DisplayState> RestoreModel::states() const {
  std::map<DisplayID, Display> displays;
  for (auto& display : repository_.displays()) displays.try_emplace(display.id(), std::move(display));
  std::vector<DisplayState> states;
  for (auto& placement : arrangement_.placements()) {
    DisplayState state;
    const auto it = displays.find(placement.id);
    if (it != displays.end()) state.mode = it->second.currentMode();
    if (!placement.isVirtual) state.modes = repository_.modes(placement.id);
    state.placement = std::move(placement);
    states.push_back(std::move(state));
  }
  return states;
}

void RestoreModel::capture() {
  if (!isEnabled() || isPaused()) return;
  const auto before = profiles_;
  profiles_.capture(states());
  // Settles are frequent and often change nothing, so the store is written only on a difference.
  if (profiles_ == before) return;
  try {
    defaults_.setJsonData(profilesKey, profiles_.toJson());
  } catch (const std::exception& error) {
    logger_.error("Restore: saving profiles failed: {}", error.what());
  }
}

void RestoreModel::settle() {
  // Taken before the checks: an appearance that falls in a pause or in the adopt window is used up
  // and not restored later.
  const bool appeared = std::exchange(appeared_, false);
  if (isEnabled() && !isPaused()) {
    if (adoptUntil_ && clock_.monotonicNow() < *adoptUntil_) {
      if (appeared) logger_.notice("Restore: skipped, the configuration was changed through the app meanwhile");
      capture();
    } else if (!appeared) {
      // After a failed restore the live configuration may be half restored; capturing it would
      // overwrite the profile that was meant to come back.
      if (!holdsProfile_) capture();
    } else {
      const auto current = states();
      const auto plan = profiles_.plan(current, frozen());
      if (!plan) {
        logger_.notice("Restore: no profile for this display set yet; remembering it");
        capture();
      } else if (plan->isEmpty()) {
        logger_.notice("Restore: the display set already matches its profile");
        capture();
      } else {
        // Built from the states read before anything is applied, since afterwards the earlier
        // configuration could no longer be read.
        DisplayProfiles before;
        before.capture(current);
        if (apply(*plan)) {
          capture();
          undoProfiles_ = std::move(before);
          show(*plan);
          if (onRestored) onRestored();
        } else {
          holdsProfile_ = true;
        }
      }
    }
  }
  if (onSettled) onSettled();
}

// Mirroring goes first, then positions, then modes. A step that throws is logged and makes the
// result false, but the remaining steps still run.
bool RestoreModel::apply(const RestorePlan& plan) {
  bool succeeded = true;
  const auto attempt = [&](const std::string& text, const auto& body) {
    try {
      body();
      logger_.notice("Restore: {}", text);
    } catch (const std::exception& error) {
      succeeded = false;
      logger_.error("Restore: failed to {}: {}", text, error.what());
    }
  };
  for (const auto& mirror : plan.mirrors) {
    attempt("mirror " + std::to_string(mirror.display) + " of " +
                (mirror.master ? std::to_string(*mirror.master) : std::string("nothing")),
            [&] { arrangement_.setMirror(mirror.display, mirror.master); });
  }
  if (!plan.origins.empty()) {
    attempt("arrange " + std::to_string(plan.origins.size()) + " displays" + (plan.changesMain ? ", main changed" : ""),
            [&] { arrangement_.apply(plan.origins); });
  }
  for (const auto& entry : plan.modes) {
    const auto display = entry.first;
    const auto& mode = entry.second;
    attempt("mode " + std::to_string(mode.width) + "×" + std::to_string(mode.height) + " @ " +
                rateText(mode.refreshRate) + " Hz on display " + std::to_string(display),
            [&] { repository_.apply(mode, display); });
  }
  return succeeded;
}

void RestoreModel::show(const RestorePlan& plan) {
  std::vector<std::string> words;
  if (!plan.mirrors.empty()) words.emplace_back("зеркалирование");
  if (plan.changesMain)
    words.emplace_back("основной экран");
  else if (!plan.origins.empty())
    words.emplace_back("расположение");
  if (!plan.modes.empty()) words.emplace_back("разрешение");
  std::string summary;
  for (const auto& word : words) summary += (summary.empty() ? "" : ", ") + word;
  // The fresh id makes two restores with the same summary differ, so setRestored() signals the
  // second one too. A plan with mirrors, a new main display and modes reads "зеркалирование,
  // основной экран, разрешение".
  setRestored(Restored{Uuid::random(), std::move(summary)});
  toastTimer_ = clock_.schedule(noticeDuration, [this] {
    toastTimer_.reset();
    dismiss();
  });
}

void RestoreModel::undo() {
  if (!undoProfiles_) return;
  // Moved out first, because dismiss() clears undoProfiles_.
  const auto kept = std::move(*undoProfiles_);
  dismiss();
  const auto plan = kept.plan(states(), frozen());
  if (plan && !plan->isEmpty()) {
    logger_.notice("Restore: undoing the last restore");
    apply(*plan);
  }
  holdsProfile_ = false;
  // The configuration after the undo becomes the remembered one; otherwise the next appearance
  // would bring back what was just undone.
  capture();
  if (onRestored) onRestored();
}

void RestoreModel::dismiss() {
  setRestored(std::nullopt);
  undoProfiles_.reset();
  toastTimer_.reset();
}

void RestoreModel::setRestored(std::optional<Restored> restored) {
  if (restored == restored_) return;
  restored_ = std::move(restored);
  emit restoredChanged();
}

}  // namespace tarnivox
