/*
 * Follows a light reading from a fake sensor through BrightnessSyncModel to the text of an
 * AmbientLuxRow. The row reads on the virtual clock while it is shown, so tests change the fake's
 * readings and then advance time. The last test changes the list of sensors and has the model look
 * again, which hides or brings back the row.
 */
#include "Features/Brightness/AmbientLuxRow.hpp"

#include <chrono>

#include <QLocale>

#include <gtest/gtest.h>

#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeAmbientLightSensor;
using testing::FakeDisplayRepository;

class AmbientLuxRowTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  FakeAmbientLightSensor sensor;
  VirtualClock clock;
  std::vector<Display> online{Display(1, "Встроенный", true, std::nullopt, false, "Color LCD", false, false),
                              Display(2, "Монитор", false, std::nullopt, false, "Monitor", false, false)};
  std::unique_ptr<BrightnessSyncModel> model;

  void SetUp() override {
    // The sensor is listed before the model is built, which is why the model is a pointer made
    // here and not a plain member.
    sensor.sensorList = {AmbientSensor(true, 0, 0, std::nullopt, 0, std::nullopt)};
    model = std::make_unique<BrightnessSyncModel>(repository, defaults, &sensor, [this] { return online; }, clock);
  }
  std::unique_ptr<AmbientLuxRow> make(DisplayID display) {
    auto row = std::make_unique<AmbientLuxRow>(display, *model, clock);
    row->resize(300, row->sizeHint().height());
    return row;
  }
};

TEST_F(AmbientLuxRowTest, ShowsTheReadingRoundedOrADash) {
  // The default locale is shared by the whole process, so the end of the test puts the C locale
  // back.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const auto row = make(1);
  row->show();
  EXPECT_EQ(row->readingText(), "—");
  struct Case {
    // Empty means the sensor gives no reading and shows a dash; a reading of 0 is a real value and
    // shows as 0.
    std::optional<double> lux;
    QString shown;
  };
  // 12.6 rounds up to 13. The text for 2400 is built with QLocale so that the test doesn't fix how
  // the locale groups thousands.
  for (const auto& [lux, shown] : {Case{12.6, "13\u00a0лк"}, Case{std::nullopt, "—"}, Case{0, "0\u00a0лк"},
                                   Case{2400, QLocale().toString(2400.0, 'f', 0) + "\u00a0лк"}}) {
    if (lux) {
      sensor.readings["built-in"] = *lux;
    } else {
      sensor.readings.erase("built-in");
    }
    clock.advance(1s);
    EXPECT_EQ(row->readingText(), shown);
  }
  sensor.readings["built-in"] = 180;
  clock.advance(1s);
  testing::renderViews(*row, "ambient-lux-row");
  // Elsewhere the unit is the international one.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // No time has passed since the locale changed, so the unit is chosen when the text is asked for,
  // not when the sensor is read.
  EXPECT_EQ(row->readingText(), "180\u00a0lx");
  QLocale::setDefault(QLocale::c());
}

TEST_F(AmbientLuxRowTest, ReadsAtOnceAndOnlyWhileShown) {
  const auto row = make(1);
  sensor.readings["built-in"] = 50;
  clock.advance(5s);
  EXPECT_EQ(row->lux(), std::nullopt);  // not on screen yet
  row->show();
  // Runs what is due now without moving time: the first reading must not wait for a full interval.
  clock.runDue();
  EXPECT_EQ(row->lux(), 50);
  row->hide();
  EXPECT_FALSE(row->isReading());
  sensor.readings["built-in"] = 70;
  clock.advance(5s);
  // The last reading stays after hiding; the 70 set meanwhile is not picked up.
  EXPECT_EQ(row->lux(), 50);
}

TEST_F(AmbientLuxRowTest, ADisplayWithoutASensorOfItsOwnHasNoRow) {
  QWidget page;
  auto* row = new AmbientLuxRow(2, *model, clock, &page);
  auto* builtInRow = new AmbientLuxRow(1, *model, clock, &page);
  // isHidden tells whether a widget was itself hidden, so it can be checked although the page is
  // never shown.
  EXPECT_TRUE(row->isHidden());
  EXPECT_FALSE(builtInRow->isHidden());
  sensor.sensorList.clear();
  model->refreshSensors();
  EXPECT_TRUE(builtInRow->isHidden());
  sensor.sensorList = {AmbientSensor(true, 0, 0, std::nullopt, 0, std::nullopt)};
  // The same row object comes back once the sensor does; it need not be created again.
  model->refreshSensors();
  EXPECT_FALSE(builtInRow->isHidden());
}

}  // namespace
}  // namespace tarnivox
