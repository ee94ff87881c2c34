// The picture-in-picture model over the service double: the capture options and what is
// stored, showing and closing displays, windows and applications, the pickers' lists, the
// permission, failures, display changes and closing everything.
#include "Features/PictureInPicture/PictureInPictureModel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "tests/Support/Doubles/FakePictureServices.hpp"
#include "tests/Support/RunTask.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs the picture-in-picture model against a service double and an in-memory settings store, with
// small helpers building displays and windows and await() running the model's coroutines to their
// end. Each test builds its own model, because stored options are read and pushed to the service
// during construction. Calls go from the model to the service, and the tests compare both sides
// afterwards: what the model believes is shown and what the service really holds. Events also
// travel the other way, when the service closes or fails a picture on its own and the model must
// drop its entry.
Display named(DisplayID id, std::string name) {
  return Display(id, std::move(name), false, std::nullopt, false, std::nullopt, false, false);
}

// The title is derived from the id, so window(5, ...) is called "Window 5". A display of nullopt
// stands for a window that lies on no display.
CaptureWindow window(std::uint32_t id, std::string app, std::optional<DisplayID> display, std::int32_t pid) {
  return CaptureWindow{id, "Window " + std::to_string(id), std::move(app), display, pid};
}

// Overload resolution prefers this plain function for Task<void>; the template below could not
// serve it, since std::optional<void> does not exist.
void await(QCoro::Task<void> task) { testing::runTask(std::move(task)); }

// Wraps a task with a result in a void task that runTask can drive. Task and output go in as
// parameters, not captures, so the coroutine frame holds them itself and does not depend on the
// lambda object staying alive. The optional spares T a default constructor, and dereferencing it
// at the end relies on runTask having finished the task.
template <class T>
T await(QCoro::Task<T> task) {
  std::optional<T> result;
  testing::runTask([](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<void> {
    out = co_await inner;
  }(std::move(task), result));
  return std::move(*result);
}

// Service and settings outlive the model, which is a local variable of each test body. The log
// capture starts empty for each test, so the message lists can be compared whole.
class PictureInPictureModelTest : public ::testing::Test {
 protected:
  testing::FakePictureInPictureService service;
  MemorySettingsStore defaults;
  ScopedLogCapture log;
};

TEST_F(PictureInPictureModelTest, CaptureOptionsLoadStoreAndReachTheService) {
  struct Case {
    std::optional<PropertyValue> stored;
    std::optional<int> rate;
  };
  // Absent or of another type (the text "30", the fraction 12.5) falls back to 60. A whole number
  // of 0 or below, such as -3, means no limit, and 30 is taken as it is.
  for (const auto& c : {Case{std::nullopt, 60}, Case{PropertyValue(std::int64_t{0}), std::nullopt},
                        Case{PropertyValue(std::int64_t{-3}), std::nullopt}, Case{PropertyValue(std::int64_t{30}), 30},
                        Case{PropertyValue(std::string("30")), 60}, Case{PropertyValue(12.5), 60}}) {
    // The store is new for each case but the service is shared, so it still holds the previous
    // case's rate and a missing push shows: 30 has to replace the nullopt left by -3.
    MemorySettingsStore store;
    if (c.stored) store.setValue(PictureInPictureModel::frameRateKey, *c.stored);
    PictureInPictureModel model(service, store);
    EXPECT_EQ(model.frameRate(), c.rate);
    EXPECT_EQ(service.frameRate, c.rate);  // pushed at start
    // Even a value that was not usable stays as it was: after loading, -3 is still -3 and an
    // absent key is still absent.
    EXPECT_EQ(store.value(PictureInPictureModel::frameRateKey), c.stored);  // loading writes nothing
  }
  PictureInPictureModel model(service, defaults);
  EXPECT_TRUE(model.showsCursor());
  // "Как у экрана": stored as 0, the service captures as fast as the display gives.
  model.setFrameRate(std::nullopt);
  // The fallback of -1 would come back if nothing had been written, so 0 proves the write.
  EXPECT_EQ(defaults.integerValue(PictureInPictureModel::frameRateKey, -1), 0);
  EXPECT_EQ(service.frameRate, std::nullopt);
  EXPECT_TRUE(service.showsCursor);
  // An unchanged value is still stored and pushed.
  service.frameRate = 99;
  // The 99 was put into the double behind the model's back; it disappears only if the model pushes
  // again although its own value has not changed.
  model.setFrameRate(std::nullopt);
  EXPECT_EQ(service.frameRate, std::nullopt);
  model.setShowsCursor(false);
  EXPECT_FALSE(defaults.boolValue(PictureInPictureModel::showsCursorKey, true));
  EXPECT_FALSE(service.showsCursor);
}

TEST_F(PictureInPictureModelTest, ShowingADisplayTitlesItAndSendsOnlyAnotherDisplayAsTarget) {
  PictureInPictureModel model(service, defaults);
  // Id 1 is listed twice. The first name wins, as the title "Studio Display" shows, and the second
  // entry adds no target.
  model.displaysChanged({named(1, "Studio Display"), named(2, "Side"), named(1, "Twice")});
  // The target is the display itself, which would mean a picture covering its own source, so the
  // model sends no target at all.
  await(model.show(1, 1));
  EXPECT_EQ(service.shownDisplays.at(1), "Studio Display");
  EXPECT_EQ(service.fullScreenOn.at(1), std::nullopt);
  // Display 1 is already shown; showing it again passes the new target on instead of being
  // ignored.
  await(model.show(1, 2));
  EXPECT_EQ(service.fullScreenOn.at(1), 2u);
  // Display 7 is in no list the model was given, so its title is made from the id.
  await(model.show(7));
  EXPECT_EQ(service.shownDisplays.at(7), "Экран 7");
  EXPECT_EQ(model.shown(), (std::set<DisplayID>{1, 7}));
  EXPECT_EQ(model.fullScreenTargets(1), (std::vector<PictureInPictureModel::Target>{{2, "Side"}}));
  // Display 5 is unknown, so nothing is left out as its own: ids 1 and 2 remain, and the repeated
  // 1 counts once.
  EXPECT_EQ(model.fullScreenTargets(5).size(), 2u);

  // The explicit DisplayID selects the overload for displays; toggle() also takes windows and
  // applications.
  await(model.toggle(DisplayID{1}));
  EXPECT_FALSE(model.isShown(DisplayID{1}));
  EXPECT_FALSE(service.isShown(1));
  // A display that goes offline loses its picture.
  model.displaysChanged({named(2, "Side")});
  EXPECT_THAT(model.shown(), IsEmpty());
  EXPECT_THAT(service.shownDisplays, IsEmpty());
  // Only 7 was still open, since the toggle had closed 1, so a single line is logged.
  EXPECT_THAT(log.messages("PictureInPicture"), ElementsAre("Display 7 went offline; closing its window"));
}

TEST_F(PictureInPictureModelTest, WithoutCaptureAccessNothingOpensAndTheListsAreAbsent) {
  PictureInPictureModel model(service, defaults);
  service.permission = {false, false, 0};
  await(model.show(1));
  // Missing access is reported through its own flag and leaves lastError() empty, so a view can
  // ask for permission instead of showing a failure.
  EXPECT_TRUE(model.needsPermission());
  EXPECT_THAT(model.shown(), IsEmpty());
  EXPECT_THAT(service.shownDisplays, IsEmpty());
  // nullopt means the list could not be had, which differs from an empty list on a display without
  // windows.
  EXPECT_EQ(await(model.windows(1)), std::nullopt);
  EXPECT_EQ(await(model.apps(1)), std::nullopt);
  EXPECT_EQ(model.lastError(), std::nullopt);
  // A window is opened without asking; the service's refusal is the failure.
  await(model.toggle(window(5, "App", 1, 10)));
  // The refused window must not stay behind as an entry, or the model would report a picture that
  // the service never opened.
  EXPECT_THAT(model.shownWindows(), IsEmpty());
  EXPECT_EQ(model.lastError(), "Не удалось показать окно");
  service.permission.grantsOnRequest = true;
  // One successful show clears both the permission flag and the error left by the refused window.
  await(model.show(1));
  EXPECT_FALSE(model.needsPermission());
  EXPECT_EQ(model.lastError(), std::nullopt);
}

TEST_F(PictureInPictureModelTest, FailuresTakeTheEntryOutAndSayWhat) {
  PictureInPictureModel model(service, defaults);
  // This single setting makes the double refuse displays, applications and the window list alike,
  // each of which has its own message.
  service.failShowWith = "no stream";
  await(model.show(3));
  EXPECT_THAT(model.shown(), IsEmpty());
  // The user sees a fixed sentence while the service's reason, "no stream", goes to the log only.
  EXPECT_EQ(model.lastError(), "Не удалось показать экран в окне");
  const CaptureApp app{10, "Mail", 3};
  await(model.toggle(app));
  EXPECT_THAT(model.shownApps(), IsEmpty());
  EXPECT_EQ(model.lastError(), "Не удалось показать окна приложения");
  EXPECT_EQ(await(model.windows(3)), std::nullopt);
  EXPECT_EQ(model.lastError(), "Не удалось получить список окон");
  EXPECT_THAT(log.messages("PictureInPicture"),
              ElementsAre("Picture-in-picture of 3 failed: no stream", "Picture-in-picture of Mail windows failed: no stream",
                          "Window list failed: no stream"));

  service.failShowWith.reset();
  await(model.show(3));
  // Here the picture was already running when it failed. The entry is removed as well, but this
  // time the message carries the service's reason.
  service.fail(3, "the display stopped");
  EXPECT_THAT(model.shown(), IsEmpty());
  EXPECT_EQ(model.lastError(), "Окно экрана закрыто: the display stopped");
}

TEST_F(PictureInPictureModelTest, ListsKeepTheDisplaysWindowsAndSortApplicationsByFileNameOrder) {
  PictureInPictureModel model(service, defaults);
  service.windows = {window(1, "App 10", 1, 10), window(2, "Beta", 1, 30), window(3, "app 2", 1, 20),
                     window(4, "App 10", 1, 10), window(5, "Other", 2, 40), window(6, "Nowhere", std::nullopt, 50)};
  const auto windows = await(model.windows(1));
  ASSERT_TRUE(windows);
  std::vector<std::uint32_t> ids;
  for (const auto& w : *windows) ids.push_back(w.id);
  // Windows keep the service's order. 5 is on display 2 and 6 on none, so both are left out.
  EXPECT_THAT(ids, ElementsAre(1, 2, 3, 4));
  const auto apps = await(model.apps(1));
  ASSERT_TRUE(apps);
  std::vector<std::string> names;
  for (const auto& a : *apps) names.push_back(a.name);
  // Process 10 owns windows 1 and 4 and appears once. Digits compare as numbers and case is
  // ignored, so 2 comes before 10.
  EXPECT_THAT(names, ElementsAre("app 2", "App 10", "Beta"));
  // An application is identified by its process, here 20, taken from its window.
  EXPECT_EQ(apps->front(), (CaptureApp{20, "app 2", 1}));

  await(model.toggle(windows->front()));
  await(model.toggle(apps->back()));
  EXPECT_TRUE(model.isShown(windows->front()));
  EXPECT_TRUE(model.isShown(apps->back()));
  // The service closes a picture by itself.
  service.closeWindow(1);
  // The model was not asked to close anything; it learns of the closing from the service and drops
  // the window.
  EXPECT_THAT(model.shownWindows(), IsEmpty());
}

TEST_F(PictureInPictureModelTest, CloseAllClosesEveryKindAndNothingWhenNothingIsShown) {
  PictureInPictureModel model(service, defaults);
  model.closeAll();  // calls nothing
  await(model.show(1));
  await(model.show(2));
  await(model.toggle(window(9, "App", 1, 10)));
  await(model.toggle(CaptureApp{10, "App", 1}));
  // Two displays, a window and an application are open, so each kind has to be closed on its own
  // path. The checks cover the model's sets and the service's, since either could be emptied
  // without the other.
  model.closeAll();
  EXPECT_THAT(model.shown(), IsEmpty());
  EXPECT_THAT(model.shownWindows(), IsEmpty());
  EXPECT_THAT(model.shownApps(), IsEmpty());
  EXPECT_THAT(service.shownDisplays, IsEmpty());
  EXPECT_THAT(service.shownWindows, IsEmpty());
  EXPECT_THAT(service.shownApps, IsEmpty());
}

}  // namespace
}  // namespace tarnivox
