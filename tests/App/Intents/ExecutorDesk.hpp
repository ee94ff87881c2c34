#pragma once
// The command executor over test models: three online displays and the services behind them.
//   1 «Test», the built-in panel, key "1552-41006-12345", brightness 0.5, 1512×982 HiDPI 120 Hz
//   2 «Стол», named so by the user (the system says "DELL U2720Q"), key "4268-200-22",
//     brightness 0.125, 1920×1080 at 59.94 Hz, a DDC/CI monitor with the inputs 0x0F, 0x11
//     and 0x12 and a power-off value; modes 7 (its current one), 8 (1920×1080 at 60 Hz),
//     10 and 11 (1920×1080 HiDPI at 60 and 59.94 Hz), 12 (2560×1440 HiDPI), 16 (2560×1440), 18 (1280×720)
//   3 «Проектор» (the system says "Epson"), key "9-9-3", no brightness control, no mode, no
//     screen to black out
// Extra brightness: the panel is capable (headroom 16), display 2 capable but not built in.
// System colour: Night Shift, True Tone and grayscale all off.
// Presets: «Вечер» and «вечер» (both for the panel) and «Гости» (for a display that is not
// online). The readiness gate is open unless asked otherwise.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Support/Doubles/FakeApplicationWindows.hpp"
#include "Support/Doubles/FakeBlackoutService.hpp"
#include "Support/Doubles/FakeDDCService.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/Doubles/FakePresetServices.hpp"

namespace tarnivox::testing {

inline const Uuid eveningID = *Uuid::parse("6E2C1A52-8E0B-4C59-9F3A-0D7C7F0B1A01");
inline const Uuid lowerEveningID = *Uuid::parse("6E2C1A52-8E0B-4C59-9F3A-0D7C7F0B1A02");
inline const Uuid guestsID = *Uuid::parse("6E2C1A52-8E0B-4C59-9F3A-0D7C7F0B1A03");

using Reply = ControlProtocol::Reply;

class ExecutorDesk {
 public:
  explicit ExecutorDesk(bool ready = true);
  ~ExecutorDesk();

  // Starts the words' reply; `reply` holds it once it has come.
  void start(std::vector<std::string> words);
  // The reply to the words, which must come without waiting.
  Reply send(std::vector<std::string> words) {
    reply.reset();
    start(std::move(words));
    if (!reply) ADD_FAILURE() << "no reply without waiting";
    return reply.value_or(Reply{-1, "no reply"});
  }
  // Runs a task that must end without waiting.
  static void finish(QCoro::Task<void> task);

  float level(DisplayID display) const { return brightnessService.levels.at(display).value(); }
  std::vector<std::string> messages() const { return log.messages("Commands"); }

  ScopedLogCapture log;
  VirtualClock clock;
  MemorySettingsStore defaults;
  FakeDisplayRepository repository;
  DisplayListModel displayList{repository, defaults};
  FakeBrightnessService brightnessService;
  BrightnessModel brightness{brightnessService, clock};
  FakePresetStore presetStore;
  FakePresetExecutor presetExecutor;
  std::unique_ptr<PresetsModel> presets;
  FakeDDCService ddc;
  MonitorControlsModel monitors{ddc, [this](DisplayID display) { return repository.hardwareKey(display); }, defaults};
  FakeBlackoutService blackoutService{{1, 2}};
  BlackoutModel blackout{blackoutService, clock};
  FakeXDRBoostService xdrService;
  XDRBoostModel xdr{xdrService, repository, defaults};
  FakeSystemColorService systemColorService;
  SystemColorModel systemColor{systemColorService, clock};
  DisplayModesModel modes{repository, defaults};
  MainWindowRouter router;
  FakeApplicationWindows windows;
  FakeFloatingControlPanel floatingPanel;
  std::unique_ptr<AppCommandExecutor> executor;
  std::vector<std::string> failures;  // what onFailure was given
  std::optional<Reply> reply;

 private:
  TaskSlot observing;
  QCoro::Task<void> observer;
  QCoro::Task<void> pending;
};

}  // namespace tarnivox::testing
