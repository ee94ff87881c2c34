/*
 * Shows the colour profile picker as a widget and checks what its menus offer, select and send on.
 * Showing the view or giving it another display makes the model read that display; a pick goes
 * through the model to the fake service, and the menu then follows what the service holds. For an
 * HDR-capable display, two more menus store a choice per mode, and the choice for the current mode
 * is applied through the same service.
 */
#include "Features/ColorProfile/ColorProfilePicker.hpp"

#include <chrono>
#include <memory>

#include <QComboBox>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileRows.hpp"
#include "Features/ColorProfile/ProfileMenu.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"
#include "ColorProfileTestDisplays.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeColorProfileService;
using testing::FakeConnectionService;

using color_profile_test::builtIn;
using color_profile_test::hdrMonitor;
using color_profile_test::monitor;

using color_profile_test::url;

// An entry with empty text, such as a separator, is written as a dash so that its position can be
// compared too.
QStringList items(const QComboBox& menu) {
  QStringList out;
  for (int i = 0; i < menu.count(); ++i) out << (menu.itemText(i).isEmpty() ? QStringLiteral("—") : menu.itemText(i));
  return out;
}

class ColorProfilePickerTest : public ::testing::Test {
 protected:
  FakeColorProfileService service;
  FakeConnectionService hdr;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  // Members are built in this order and destroyed in reverse: the HDR model uses this model, which
  // uses the service and clock above.
  ColorProfileModel model{service, clock};
  MemorySettingsStore defaults;
  HDRProfileModel hdrModel{hdr, model, defaults};
  int reapplied = 0;

  void SetUp() override {
    // Two profiles share the name Adobe RGB in different folders, which makes the menu add the
    // folder: Adobe RGB (Calibrations) and Adobe RGB (Profiles).
    service.installed = {{url("/Library/ColorSync/Profiles/Wide.icc"), "Wide Gamut"},
                         {url("/Library/ColorSync/Profiles/Adobe.icc"), "Adobe RGB"},
                         {url("/Users/me/Calibrations/Adobe.icc"), "Adobe RGB"}};
    model.onChange = [this] { ++reapplied; };
    hdr.hdrCapable = {hdrMonitor};
    const auto display = [](DisplayID id, bool isBuiltIn) {
      return Display(id, "Display", isBuiltIn, std::nullopt, false, "Display", false, false);
    };
    hdrModel.displaysChanged({display(builtIn, true), display(monitor, false), display(hdrMonitor, false)},
                             [](DisplayID id) { return "k" + std::to_string(id); });
  }

  std::unique_ptr<ColorProfilePicker> make(DisplayID display) {
    auto view = std::make_unique<ColorProfilePicker>(display, model, &hdrModel);
    view->resize(380, view->sizeHint().height());
    view->show();  // coming on screen reads the display's profile
    return view;
  }
  QComboBox& menu(const ColorProfilePicker& view) { return *view.profileRow()->menu(); }
  // Stands in for a user's choice. Qt emits activated on user interaction but not on
  // setCurrentIndex, so the signal is sent by hand. A missing text gives index -1; the assertion
  // then records a failure and leaves this helper, but the calling test goes on.
  void pick(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
  }
};

TEST_F(ColorProfilePickerTest, ADisplayOnItsDefaultProfileSelectsTheDefault) {
  const auto view = make(monitor);
  EXPECT_EQ(items(menu(*view)),
            (QStringList{"По умолчанию", "—", "Adobe RGB (Calibrations)", "Adobe RGB (Profiles)", "Wide Gamut"}));
  EXPECT_EQ(menu(*view).currentText(), "По умолчанию");
  EXPECT_FALSE(model.custom(monitor));
  // Visibility is asked relative to the view, so the answer does not depend on whether the window
  // itself is shown.
  EXPECT_FALSE(view->failureLine()->isVisibleTo(view.get()));
  EXPECT_FALSE(view->hdrRows()->isVisibleTo(view.get()));
  view->resize(380, view->sizeHint().height());
  testing::renderViews(*view, "color-profile-picker");
}

TEST_F(ColorProfilePickerTest, APickedProfileIsPutOnTheDisplay) {
  const auto view = make(monitor);
  pick(menu(*view), "Wide Gamut");
  ASSERT_EQ(service.setCalls.size(), 1u);
  EXPECT_EQ(service.setCalls[0], std::make_pair(monitor, std::optional(url("/Library/ColorSync/Profiles/Wide.icc"))));
  EXPECT_EQ(menu(*view).currentText(), "Wide Gamut");
  clock.advance(500ms);
  EXPECT_EQ(reapplied, 1);

  pick(menu(*view), "По умолчанию");
  EXPECT_EQ(service.setCalls.back().second, std::nullopt);
  EXPECT_EQ(menu(*view).currentText(), "По умолчанию");
}

TEST_F(ColorProfilePickerTest, ARefusedChoiceWarnsAndKeepsTheProfileTheSystemHolds) {
  // Has to be in place before make(), because showing the view is what reads the profile.
  service.customProfiles.insert_or_assign(monitor, url("/Users/me/Calibrated.icc"));
  const auto view = make(monitor);
  EXPECT_EQ(menu(*view).currentText(), "Calibrated");  // not installed, still offered and selected
  service.accept = false;
  pick(menu(*view), "Wide Gamut");
  // The pick had already moved the combo to Wide Gamut; after the refusal the selection must
  // return to the profile in force.
  EXPECT_EQ(menu(*view).currentText(), "Calibrated");
  EXPECT_TRUE(view->failureLine()->isVisibleTo(view.get()));
  EXPECT_EQ(view->failureLine()->text(), "Система не дала сменить профиль, попробуйте ещё раз");
  clock.advance(1s);
  EXPECT_EQ(reapplied, 0);
  view->resize(380, view->sizeHint().height());
  testing::renderViews(*view, "color-profile-picker-refused");

  service.accept = true;
  pick(menu(*view), "Wide Gamut");
  EXPECT_FALSE(view->failureLine()->isVisibleTo(view.get()));
}

TEST_F(ColorProfilePickerTest, AnotherDisplayIsReadAgain) {
  service.customProfiles.insert_or_assign(hdrMonitor, url("/Library/ColorSync/Profiles/Wide.icc"));
  const auto view = make(monitor);
  // No second show is needed: changing the display reads its profile and decides whether the HDR
  // rows appear.
  view->setDisplay(hdrMonitor);
  EXPECT_EQ(menu(*view).currentText(), "Wide Gamut");
  EXPECT_TRUE(view->hdrRows()->isVisibleTo(view.get()));
}

TEST_F(ColorProfilePickerTest, TheHDRRowsStoreAChoicePerMode) {
  const auto view = make(hdrMonitor);
  ASSERT_TRUE(view->hdrRows()->isVisibleTo(view.get()));
  auto& hdrMenu = *view->hdrRows()->hdrRow()->menu();
  auto& sdrMenu = *view->hdrRows()->sdrRow()->menu();
  // These menus have one entry more than the main one: "Не менять" stores no choice, while "По
  // умолчанию" stores an explicit return to the default profile.
  EXPECT_EQ(items(hdrMenu), (QStringList{"Не менять", "По умолчанию", "—", "Adobe RGB (Calibrations)",
                                         "Adobe RGB (Profiles)", "Wide Gamut"}));
  EXPECT_EQ(hdrMenu.currentText(), "Не менять");

  pick(hdrMenu, "Wide Gamut");
  pick(sdrMenu, "По умолчанию");
  EXPECT_EQ(hdrModel.profile(true, hdrMonitor), ProfileChoice::custom(url("/Library/ColorSync/Profiles/Wide.icc")));
  EXPECT_EQ(hdrModel.profile(false, hdrMonitor), ProfileChoice::factory());
  EXPECT_EQ(hdrMenu.currentText(), "Wide Gamut");
  EXPECT_EQ(sdrMenu.currentText(), "По умолчанию");
  // Out of HDR now: only the SDR choice was applied, at once.
  ASSERT_EQ(service.setCalls.size(), 1u);
  // The factory choice reaches the service as an empty optional, the same as picking the default
  // in the main menu.
  EXPECT_EQ(service.setCalls[0], std::make_pair(hdrMonitor, std::optional<FileURL>{}));

  pick(hdrMenu, "Не менять");
  EXPECT_EQ(hdrModel.profile(true, hdrMonitor), std::nullopt);
  pick(hdrMenu, "Wide Gamut");
  view->resize(380, view->sizeHint().height());
  testing::renderViews(*view, "color-profile-picker-hdr");
}

}  // namespace
}  // namespace tarnivox
