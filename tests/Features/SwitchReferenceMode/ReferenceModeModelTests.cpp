#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using testing::FakeReferenceModeService;

std::vector<std::pair<std::int64_t, std::string>> listed(const std::vector<ReferenceMode>& modes) {
  std::vector<std::pair<std::int64_t, std::string>> out;
  for (const auto& mode : modes) out.emplace_back(mode.index(), mode.name());
  return out;
}

// The built-in desk: the panel (display 1) has five reference modes, the monitors none.
class ReferenceModesOnTheDesk : public ::testing::Test {
 protected:
  ReferenceModesOnTheDesk() {
    model.onApplied = [this] { ++applied; };
    model.displaysChanged({1, 2, 3});
  }

  DeskState desk{DeskFile::builtIn("/tmp")};
  MonitorPanel panel{desk};
  MonitorPanelReferenceModes service{panel};
  ReferenceModeModel model{service};
  int applied = 0;
};

TEST_F(ReferenceModesOnTheDesk, ThePanelListsItsFiveModesAndTheActiveOne) {
  EXPECT_EQ(listed(model.modes().at(1)), (std::vector<std::pair<std::int64_t, std::string>>{
                                            {1, "XDR Display (P3-1600 nits)"},
                                            {2, "Display (P3-500 nits)"},
                                            {3, "HDR Video (P3-ST 2084)"},
                                            {4, "Photography (P3-D65)"},
                                            {5, "#5"}}));
  EXPECT_EQ(model.active(), (ReferenceModeModel::ActiveMap{{1, 1}}));
  EXPECT_TRUE(model.isSupported(1));
  // Monitors without reference modes: no entry, and nothing is asked of the system for them.
  EXPECT_FALSE(model.isSupported(2));
  EXPECT_EQ(model.modes().size(), 1u);
  EXPECT_FALSE(model.set(1, 2));
}

TEST_F(ReferenceModesOnTheDesk, ARefusedSwitchIsMarkedUntilOneSucceeds) {
  QSignalSpy failedChanges(&model, &ReferenceModeModel::failedChanged);
  desk.modify([](Desk& live, auto&) { live.display(1)->presets[2].refuses = true; });
  EXPECT_FALSE(model.set(3, 1));
  EXPECT_EQ(model.failed(), std::set<DisplayID>{1});
  EXPECT_EQ(model.warning(1), "Система не дала сменить режим, попробуйте ещё раз");
  EXPECT_EQ(model.active(1), 1);  // what the desk still reports
  EXPECT_EQ(applied, 0);
  // A display change keeps the mark.
  model.displaysChanged({1, 2, 3});
  EXPECT_TRUE(model.warning(1));

  EXPECT_TRUE(model.set(4, 1));
  EXPECT_TRUE(model.failed().empty());
  EXPECT_FALSE(model.warning(1));
  EXPECT_EQ(model.active(1), 4);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(failedChanges.count(), 2);

  // The active mode calls nothing and counts as done.
  desk.modify([](Desk& live, auto&) { live.display(1)->presets[3].refuses = true; });
  EXPECT_TRUE(model.set(4, 1));
  EXPECT_TRUE(model.failed().empty());
  EXPECT_EQ(applied, 1);
}

TEST(ReferenceModeModel, DisplayChangesRebuildTheListsAndTheActiveModes) {
  FakeReferenceModeService service;
  service.modeLists = {{1, {ReferenceMode(1, "Web"), ReferenceMode(2, "Photo")}},
                       {2, {ReferenceMode(7, "Print")}},
                       {3, {}}};
  service.active = {{1, 2}};  // display 2 reports no active mode
  ReferenceModeModel model(service);
  QSignalSpy modesChanged(&model, &ReferenceModeModel::modesChanged);
  QSignalSpy activeChanged(&model, &ReferenceModeModel::activeChanged);
  model.displaysChanged({1, 2, 3});
  EXPECT_EQ(model.modes().size(), 2u);
  EXPECT_FALSE(model.modes().contains(3));
  EXPECT_EQ(model.active(), (ReferenceModeModel::ActiveMap{{1, 2}}));
  EXPECT_FALSE(model.active(2));
  model.displaysChanged({1, 2, 3});
  EXPECT_EQ(modesChanged.count(), 1);
  EXPECT_EQ(activeChanged.count(), 1);

  // The system changed the mode behind our back: a refresh reads it, and a display that stops
  // reporting one has no entry.
  service.active = {{1, 1}, {3, 5}};
  model.refresh(1);
  model.refresh(3);  // no modes: not read
  EXPECT_EQ(model.active(), (ReferenceModeModel::ActiveMap{{1, 1}}));
  service.active.clear();
  model.refresh(1);
  EXPECT_TRUE(model.active().empty());

  // A display that left loses its entries.
  model.displaysChanged({2});
  EXPECT_EQ(model.modes().size(), 1u);
  EXPECT_TRUE(model.isSupported(2));
}

}  // namespace
}  // namespace tarnivox
