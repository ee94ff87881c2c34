/*
 * Checks a helper that assigns a value and runs a callback only if the value differs, using a
 * small QObject model that emits its signal from that callback. The .moc include at the end is
 * needed because the Q_OBJECT class is defined in a source file.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {
namespace {

// The shape every model takes: a property whose signal fires only on a real change.
class LevelModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)

 public:
  double level() const { return level_; }
  void setLevel(double level) {
    assignIfChanged(level_, level, [&] { emit levelChanged(); });
  }

 signals:
  void levelChanged();

 private:
  double level_ = 0.5;
};

TEST(AssignIfChanged, ModelsSignalOnlyRealChanges) {
  LevelModel model;
  QSignalSpy spy(&model, &LevelModel::levelChanged);
  model.setLevel(0.5);
  EXPECT_EQ(spy.count(), 0);
  model.setLevel(0.75);
  model.setLevel(0.75);
  EXPECT_EQ(spy.count(), 1);
  // Writing by property name goes through setLevel, so it signals too.
  EXPECT_TRUE(model.setProperty("level", 0.25));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(model.level(), 0.25);
}

}  // namespace
}  // namespace tarnivox

#include "AssignIfChangedTests.moc"
