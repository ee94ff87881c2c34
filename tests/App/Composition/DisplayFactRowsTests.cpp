// The information tab's facts: hardware rows, link rows, the link panel's chips and load figures.
#include <gtest/gtest.h>

#include "Screens/MainWindow/Display/DisplayFactRows.hpp"
#include "Screens/MainWindow/Display/DisplayLinkPanel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

namespace FactRows = DisplayFactRows;
using Colour = FactRows::Load::Colour;

// Passed explicitly so that the decimal comma in the expected figures does not depend on the
// machine's locale.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// A link with every figure the load needs: lanes, lane rate, full timing and colour mode. Tests
// vary the lane count and rate through the arguments and change other fields on the copy.
DisplayLink hbr3(std::int64_t count = 4, double rate = 8.1e9) {
  DisplayLink link;
  link.connector = DisplayLink::Connector::displayPort;
  link.laneCount = count;
  link.laneRate = rate;
  link.timing = DisplayLink::Timing{1920, 1080, 2200, 1125, 60};
  link.colorMode = DisplayColorMode{8, 1, 0, 0};
  return link;
}

// Gives the value of the first row with this label. No value means that the row is absent, which
// is different from a row that shows a dash.
std::optional<QString> value(const std::vector<FactRows::Row>& rows, const QString& label) {
  for (const auto& row : rows)
    if (row.label == label) return row.value;
  return std::nullopt;
}

TEST(DisplayFactRowsTest, LinkRowsAndLoadFollowTheLinksFigures) {
  const auto rows = FactRows::linkRows(hbr3(), russian);
  EXPECT_EQ(value(rows, "Разъём"), "DisplayPort");
  EXPECT_EQ(value(rows, "Канал"), "4 × 8,1 Гбит/с");
  // The rate's name is the row's detail, apart from its value. The row is taken by position, so
  // this line depends on the order of the link rows.
  EXPECT_EQ(rows[1].detail, "HBR3");
  // Four lanes of 8.1 Gbit/s make 32.4, of which 0.8 is payload: 25.92. The mode needs 2200 × 1125
  // × 60 × 24 bits = 3.564 Gbit/s, shown as 3.56.
  EXPECT_EQ(value(rows, "Пропускная способность"), "25,92 Гбит/с, режиму нужно 3,56");
  EXPECT_EQ(value(rows, "Сигнал"), "RGB, 8 бит на канал");
  EXPECT_EQ(value(rows, "Тайминг"), "1920×1080, всего 2200×1125, 60 Гц");
  // Counted from the total timing with blanking, not from the visible size: 2200 × 1125 × 60 =
  // 148,500,000.
  EXPECT_EQ(value(rows, "Пиксельная частота"), "148,5 МГц");
  // The share is 3.564 / 25.92, about 0.14, far below the point where the colour turns orange.
  EXPECT_EQ(FactRows::load(hbr3(), russian)->colour, Colour::green);

  struct Case {
    const char* what;
    DisplayLink link;
    // No value here means the capacity row must be missing.
    std::optional<QString> capacity;  // the capacity row
    // Whether a load is expected, which takes a known need besides the capacity.
    bool bar;
    std::optional<QString> lanes;
  };
  auto dsc = hbr3();
  // With compression on, the need is no longer stated, so the capacity stands alone and there is
  // no load. The Dolby Vision case behaves the same way.
  dsc.dsc = true;
  auto dolby = hbr3();
  dolby.colorMode->encoding = 5;
  // From 10 Gbit/s per lane the payload share is 128/132 and not 0.8: 4 × 20 gives 77.58 and 4 ×
  // 10 gives 38.79. With 0 lanes or a lane rate of 0 there is no capacity, though the lane row
  // still shows the zero.
  const std::vector<Case> cases{
      {"DSC on", dsc, "25,92 Гбит/с", false, "4 × 8,1 Гбит/с"},
      {"UHBR20", hbr3(4, 20e9), "77,58 Гбит/с, режиму нужно 3,56", true, "4 × 20 Гбит/с"},
      {"10 Gbit/s counts 128/132", hbr3(4, 1e10), "38,79 Гбит/с, режиму нужно 3,56", true, "4 × 10 Гбит/с"},
      {"no lanes", hbr3(0), std::nullopt, false, "0 × 8,1 Гбит/с"},
      {"lane rate 0", hbr3(4, 0), std::nullopt, false, "4 × 0 Гбит/с"},
      {"Dolby Vision", dolby, "25,92 Гбит/с", false, "4 × 8,1 Гбит/с"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const auto shown = FactRows::linkRows(test.link, russian);
    EXPECT_EQ(value(shown, "Пропускная способность"), test.capacity);
    EXPECT_EQ(value(shown, "Канал"), test.lanes);
    const auto figures = FactRows::load(test.link, russian);
    // The figures and the capacity row must come and go together.
    EXPECT_EQ(figures.has_value(), test.capacity.has_value());
    if (figures) {
      EXPECT_EQ(figures->load.has_value(), test.bar);
    }
  }
  EXPECT_EQ(value(FactRows::linkRows(dsc, russian), "Сжатие DSC"), "Включено");
  EXPECT_EQ(value(FactRows::linkRows(dolby, russian), "Сигнал"), "Dolby Vision, 8 бит на канал");
  EXPECT_EQ(FactRows::chips(hbr3(4, 20e9), russian),
            (std::vector<QString>{"DisplayPort", "4 × 20 Гбит/с", "UHBR20", "RGB, 8 бит на канал"}));
  EXPECT_EQ(FactRows::chips(hbr3(0), russian),
            (std::vector<QString>{"DisplayPort", "0 × 8,1 Гбит/с", "HBR3", "RGB, 8 бит на канал"}));
}

// Pairs of cases sit close on both sides of each change of colour: green turns to orange between
// 0.749 and 0.751, orange to red between 0.919 and 0.921.
TEST(DisplayFactRowsTest, TheLoadColourAndBarFollowTheShareOfTheCapacity) {
  struct Case {
    // Worked back from the wanted load. For 0.5 it is 3.564e9 / 0.8 / 0.5 = 8.91e9, still below 10
    // Gbit/s, so the 0.8 share applies to every case.
    double rate;  // lane rate for one lane; the need stays 3.564 Gbit/s
    Colour colour;
    // The expected share, which stops at 1: a lane of 1e9 carries 0.8e9, and the need is more than
    // four times that.
    double load;
  };
  // One lane at rate r carries 0.8 r (below 10 Gbit/s): the load is 3.564e9 / (0.8 r).
  const std::vector<Case> cases{
      {3.564e9 / 0.8 / 0.5, Colour::green, 0.5},
      {3.564e9 / 0.8 / 0.749, Colour::green, 0.749},
      {3.564e9 / 0.8 / 0.751, Colour::orange, 0.751},
      {3.564e9 / 0.8 / 0.919, Colour::orange, 0.919},
      {3.564e9 / 0.8 / 0.921, Colour::red, 0.921},
      {1e9, Colour::red, 1},  // need above the capacity: full
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.load);
    const auto figures = FactRows::load(hbr3(1, test.rate), russian);
    ASSERT_TRUE(figures.has_value());
    // The rates come from divisions, so the load is compared with a tolerance and not exactly.
    EXPECT_NEAR(*figures->load, test.load, 1e-9);
    EXPECT_EQ(figures->colour, test.colour);
  }
  // A tiny load still gets a visible bar: 0.001 of 300 would be 0.3 but is raised to 8. At 0.5 the
  // width is simply proportional, 150.
  EXPECT_DOUBLE_EQ(FactRows::barWidth(0.001, 300), 8);
  EXPECT_DOUBLE_EQ(FactRows::barWidth(0.5, 300), 150);
}

TEST(DisplayFactRowsTest, ThePanelDrawsTheBarOnlyWithANeed) {
  struct Case {
    const char* name;
    DisplayLink link;
    bool bar;
  };
  auto dsc = hbr3();
  dsc.dsc = true;
  // One lane with its rate chosen for a load of 0.8, which falls in the orange range; the USB-C
  // link below is set to 0.95 for red.
  auto hdmi = hbr3(1, 3.564e9 / 0.8 / 0.8);
  hdmi.connector = DisplayLink::Connector::hdmi;
  auto usb = hbr3(1, 3.564e9 / 0.8 / 0.95);
  usb.connector = DisplayLink::Connector::usbC;
  for (const auto& test : {Case{"display-link-green", hbr3(), true}, Case{"display-link-orange", hdmi, true},
                           Case{"display-link-red", usb, true}, Case{"display-link-dsc", dsc, false}}) {
    SCOPED_TRACE(test.name);
    DisplayLinkPanel panel(test.link);
    panel.resize(420, panel.sizeHint().height());
    // Without a load the panel creates no bar at all, so the pointer itself is the check.
    EXPECT_EQ(panel.bar() != nullptr, test.bar);
    testing::fitToWidth(panel, 420);
    testing::renderViews(panel, test.name);
  }
}

// Having facts and having chips are separate questions. A bare lane rate gives a chip but no
// facts, while DSC known to be off is a fact without a chip.
TEST(DisplayFactRowsTest, OnlyALinkWithAFactToShowHasFacts) {
  DisplayLink builtIn;
  builtIn.connector = DisplayLink::Connector::builtIn;
  EXPECT_FALSE(FactRows::hasFacts(builtIn));
  EXPECT_TRUE(FactRows::linkRows(builtIn).empty());
  DisplayLink rateOnly;
  rateOnly.laneRate = 8.1e9;
  EXPECT_FALSE(FactRows::hasFacts(rateOnly));
  EXPECT_EQ(FactRows::chips(rateOnly), std::vector<QString>{"HBR3"});
  DisplayLink dscOff;
  // Off is not the same as unset: a default link has no DSC state to report, this one does.
  dscOff.dsc = false;
  EXPECT_TRUE(FactRows::hasFacts(dscOff));
  EXPECT_TRUE(FactRows::chips(dscOff).empty());
}

TEST(DisplayFactRowsTest, HardwareRowsShowWhatIsKnown) {
  EXPECT_TRUE(FactRows::hardwareRows({}).empty());
  DisplayHardwareInfo lg;
  lg.manufacturerID = "GSM";
  lg.year = 2019;
  lg.week = 50;
  auto rows = FactRows::hardwareRows(lg);
  // A known maker code is shown with its name and the code in brackets; a code without a known
  // name, such as OFC below, stands alone.
  EXPECT_EQ(value(rows, "Производитель"), "LG (GSM)");
  EXPECT_EQ(value(rows, "Выпущен"), "50-я неделя 2019 года");
  struct Case {
    std::optional<std::int64_t> week;
    QString date;
  };
  // EDID's week 0 and 255 say no week: the year alone.
  for (const auto& test : {Case{std::nullopt, "2021 год"}, Case{0, "2021 год"}, Case{255, "2021 год"},
                           Case{54, "54-я неделя 2021 года"}, Case{1, "1-я неделя 2021 года"}}) {
    DisplayHardwareInfo dated;
    dated.manufacturerID = "OFC";
    dated.year = 2021;
    dated.week = test.week;
    rows = FactRows::hardwareRows(dated);
    EXPECT_EQ(value(rows, "Производитель"), "OFC");
    EXPECT_EQ(value(rows, "Выпущен"), test.date);
  }
  // A week means nothing without its year, so no row appears.
  DisplayHardwareInfo weekOnly;
  weekOnly.week = 12;
  EXPECT_TRUE(FactRows::hardwareRows(weekOnly).empty());

  // Bytes that do not parse: the EDID row without a version, still copying the bytes.
  std::vector<std::uint8_t> bytes(128);
  // A repeating pattern that wraps at 256: index 37 gives 259, stored as 3.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
  DisplayHardwareInfo raw;
  raw.edidBytes = bytes;
  rows = FactRows::hardwareRows(raw);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value, "Версия —");
  const auto lines = rows[0].copies.split('\n');
  // 128 bytes at 16 to a line make 8 lines, and 16 pairs of hex digits with 15 spaces between them
  // make 47 characters.
  EXPECT_EQ(lines.size(), 8);
  for (const auto& line : lines) EXPECT_EQ(line.size(), 47);
  // A trailing line break would also have made split return a ninth, empty line.
  EXPECT_FALSE(rows[0].copies.endsWith('\n'));

  DisplayHardwareInfo parsed;
  parsed.edid = EDID{};
  parsed.edid->version = "1.4";
  parsed.edid->interface = EDID::Interface::other;
  parsed.edid->preferred = EDID::Timing{3840, 2160, 59.94};
  parsed.edidBytes = bytes;
  rows = FactRows::hardwareRows(parsed);
  EXPECT_EQ(value(rows, "Подключение"), "—");
  // The rate is rounded to a whole number, 59.94 to 60; a rate of 0 is left out, as checked at the
  // end.
  EXPECT_EQ(value(rows, "Родной режим"), "3840×2160 @ 60 Гц");
  EXPECT_EQ(value(rows, "EDID"), "Версия 1.4");
  parsed.edid->preferred = EDID::Timing{3840, 2160, 0};
  EXPECT_EQ(value(FactRows::hardwareRows(parsed), "Родной режим"), "3840×2160");
}

TEST(DisplayFactRowsTest, TheKeyGivesTheCodesAndTheSerialOnlyWhereTheHardwareRowsLackIt) {
  // Lists the labels in row order, so a missing, extra or misplaced row shows up in the
  // comparison.
  const auto labels = [](const std::vector<FactRows::Row>& rows) {
    QStringList names;
    for (const auto& row : rows) names << row.label;
    return names;
  };
  // The key splits at its hyphens into maker, model and serial. A serial of 0 stands for none and
  // is shown as a dash, while the copied text keeps the key whole.
  auto rows = FactRows::keyRows("1552-41010-0", std::nullopt, 1);
  EXPECT_EQ(labels(rows), (QStringList{"Ключ устройства", "Код производителя", "Код модели", "Серийный номер",
                                       "Номер в системе"}));
  EXPECT_EQ(value(rows, "Код производителя"), "1552");
  EXPECT_EQ(value(rows, "Код модели"), "41010");
  EXPECT_EQ(value(rows, "Серийный номер"), "—");
  EXPECT_EQ(value(rows, "Номер в системе"), "1");
  EXPECT_EQ(rows[0].copies, "1552-41010-0");

  DisplayHardwareInfo dell;
  dell.serial = "ABC123";
  rows = FactRows::keyRows("4268-16816-1112687436", dell, 2);
  EXPECT_EQ(value(rows, "Серийный номер"), std::nullopt);  // the hardware rows show it
  // Hardware information that lacks a serial does not suppress the row: the key's third part fills
  // it.
  EXPECT_EQ(value(FactRows::keyRows("4268-16816-1112687436", DisplayHardwareInfo{}, 2), "Серийный номер"),
            "1112687436");
  // The middle part is empty, so the key does not split into its codes; only the key itself and
  // the system number remain.
  EXPECT_EQ(labels(FactRows::keyRows("1552--7", std::nullopt, 1)), (QStringList{"Ключ устройства", "Номер в системе"}));
}

}  // namespace
}  // namespace tarnivox
