/*
 * Sets up a command executor over fake services and runs its coroutine tasks without an event
 * loop. The constructor fills the fakes, refreshes or builds the models that read them, and then
 * creates the executor on top. Tasks go through two small wrapper coroutines that store the
 * outcome in a variable, so a caller can see at once whether the task ended or is still waiting.
 * The destructor takes the executor down before it stops the observer of the display list.
 */
#include "App/Intents/ExecutorDesk.hpp"

#include <gtest/gtest.h>

namespace tarnivox::testing {

namespace {
// The task is taken by value so that it lives in this coroutine's frame while it is awaited. The
// optional behind the pointer must outlive the wait.
QCoro::Task<void> keep(QCoro::Task<Reply> task, std::optional<Reply>* out) { *out = co_await std::move(task); }
QCoro::Task<void> mark(QCoro::Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}
}  // namespace

ExecutorDesk::ExecutorDesk(bool ready) {
  DisplayMode panel{1, 1512, 982, 3024, 1964, 120, true};
  DisplayMode monitor{7, 1920, 1080, 1920, 1080, 59.94, true};
  repository.displayList = {Display(1, "Test", true, panel, false, "Test", false, false),
                            Display(2, "Стол", false, monitor, false, "DELL U2720Q", false, false),
                            Display(3, "Проектор", false, std::nullopt, false, "Epson", false, false)};
  repository.hardwareKeys = {{1, "1552-41006-12345"}, {2, "4268-200-22"}, {3, "9-9-3"}};
  repository.modeLists[2] = {monitor,
                             {8, 1920, 1080, 1920, 1080, 60, true},
                             {10, 1920, 1080, 3840, 2160, 60, true},
                             {11, 1920, 1080, 3840, 2160, 59.94, true},
                             {12, 2560, 1440, 5120, 2880, 60, true},
                             {16, 2560, 1440, 2560, 1440, 60, true},
                             {18, 1280, 720, 1280, 720, 60, true}};
  brightnessService.levels = {{1, Brightness(0.5f)}, {2, Brightness(0.125f)}};

  // In MCCS, 60 is the input source and D6 the power mode, so the capability string declares both
  // codes held above. The current input, 17, is its 11 in hexadecimal.
  ddc.monitors[2] = {{{VCPCode::input, VCPValue{17, 18}}, {VCPCode::power, VCPValue{1, 5}}},
                     "(prot(monitor)vcp(60(0F 11 12) D6(01 04 05)))"};

  xdrService.headroomMap = {{1, {1, 16, true, false}}, {2, {1, 4, false, false}}};
  // The model is a member, constructed before this body filled the map, so it has to read the
  // service again.
  xdr.refresh();

  DisplaySettings dim;
  dim.brightness = 0.3f;
  presetStore.stored.presets = {Preset{eveningID, "Вечер", {{"1552-41006-12345", dim}}},
                                Preset{lowerEveningID, "вечер", {{"1552-41006-12345", dim}}},
                                Preset{guestsID, "Гости", {{"5-5-5", dim}}}};
  presetExecutor.current = {{"1552-41006-12345", {}}, {"4268-200-22", {}}, {"9-9-3", {}}};
  presets = std::make_unique<PresetsModel>(presetStore, presetExecutor, nullptr, clock);

  // The three nulls before the router stand where the connection, HDR and rotation models go.
  executor = std::make_unique<AppCommandExecutor>(
      AppCommandExecutor::Models{displayList, repository, brightness, *presets, monitors, &blackout, &xdr, nullptr,
                                 &modes, &systemColor, nullptr, nullptr, nullptr, &router}, defaults,
      windows, clock);
  executor->onFailure = [this](const std::string& text) { failures.push_back(text); };
  observer = displayList.observe(observing.replace());
  finish(monitors.refresh());
  if (ready) executor->ready().open();
}

ExecutorDesk::~ExecutorDesk() {
  // The executor goes first, so the change fired below finds none. The observer is cancelled
  // before that change, while the repository and the list it watches still exist.
  executor.reset();
  observing.cancel();
  repository.fireChange();
}

// A QCoro task starts at once, so the reply may already be set on return. An older reply is not
// cleared here; send does that.
void ExecutorDesk::start(std::vector<std::string> words) { pending = keep(executor->handle(std::move(words)), &reply); }

void ExecutorDesk::finish(QCoro::Task<void> task) {
  bool done = false;
  auto marked = mark(std::move(task), &done);
  if (!done) ADD_FAILURE() << "the task waits";
}

}  // namespace tarnivox::testing
