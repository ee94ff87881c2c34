/*
 * Each class here implements one of the abstract interfaces nested in PresetExecutorAdapter by
 * forwarding to a feature model, so the adapter itself needn't include those models. The wrappers
 * hold a reference and no state of their own, so the model must outlive its wrapper, and the
 * wrapper must outlive the adapter, which keeps a plain pointer to it.
 */
#pragma once
// The preset executor's view of the HiDPI, extra-brightness, blackout, reference-mode and studio models:
// the few operations it asks of each, passed straight through.

#include "App/PresetExecutorAdapter.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"

namespace tarnivox {

class PresetHiDPI : public PresetExecutorAdapter::HiDPI {
 public:
  explicit PresetHiDPI(HiDPIModel& model) : model_(model) {}
  bool isBacking(DisplayID display) const override { return model_.isBacking(display); }
  bool isOn(DisplayID display) const override { return model_.isOn(display); }
  std::optional<Display> backingDisplay(DisplayID display) const override { return model_.backingDisplay(display); }
  // Not a coroutine itself: it returns the model's own task, so applyTo waits for the model's work
  // before it goes on to the mode.
  QCoro::Task<> set(bool on, Display display) override { return model_.set(on, std::move(display)); }

 private:
  HiDPIModel& model_;
};

class PresetExtraBrightness : public PresetExecutorAdapter::ExtraBrightness {
 public:
  explicit PresetExtraBrightness(XDRBoostModel& model) : model_(model) {}
  bool isCapable(DisplayID display) const override { return model_.isCapable(display); }
  bool isEnabled(DisplayID display) const override { return model_.isEnabled(display); }
  // The model works in double while a preset stores a float; the adapter converts on capture and
  // again on apply.
  double factor(DisplayID display) const override { return model_.factor(display); }
  void setEnabled(bool on, DisplayID display) override { model_.setEnabled(on, display); }
  void setFactor(double factor, DisplayID display) override { model_.setFactor(factor, display); }

 private:
  XDRBoostModel& model_;
};

class PresetBlackout : public PresetExecutorAdapter::Blackout {
 public:
  explicit PresetBlackout(BlackoutModel& model) : model_(model) {}
  bool isOn(DisplayID display) const override { return model_.isOn(display); }
  // The result has to be passed on: false is what makes the adapter report the blackout as
  // skipped.
  bool set(bool on, DisplayID display) override { return model_.set(on, display); }

 private:
  BlackoutModel& model_;
};

class PresetReferenceModes : public PresetExecutorAdapter::ReferenceModes {
 public:
  explicit PresetReferenceModes(ReferenceModeModel& model) : model_(model) {}
  // An empty result leaves the preset's reference mode empty, so a later apply asks for none.
  std::optional<std::int64_t> active(DisplayID display) const override { return model_.active(display); }
  void refresh(DisplayID display) override { model_.refresh(display); }
  bool set(std::int64_t index, DisplayID display) override { return model_.set(index, display); }

 private:
  ReferenceModeModel& model_;
};

// The adapter uses these in a fixed order to move the studio: stop, select, start, then isRunning
// to learn the outcome. tiles serves another end, keeping the studio's own displays out of
// captures and applies.
class PresetStudio : public PresetExecutorAdapter::Studio {
 public:
  explicit PresetStudio(StudioModel& model) : model_(model) {}
  std::optional<DisplayID> activeTarget() const override { return model_.activeTarget(); }
  std::vector<Display> availableTargets() const override { return model_.availableTargets(); }
  std::set<DisplayID> tiles() const override { return model_.tiles(); }
  bool isRunning() const override { return model_.isRunning(); }
  void select(Display target) override { model_.select(target); }
  QCoro::Task<> start() override { return model_.start(); }
  void stop() override { model_.stop(); }

 private:
  StudioModel& model_;
};

}  // namespace tarnivox
