#pragma once
// The facts the information tab lists about a display: its hardware rows (maker, model, serial,
// date, interface, native mode, EDID) and its link rows (connector, lanes, capacity, DSC, signal,
// timing, pixel clock, tiling), each only where its fact is known; the link panel's chips and its
// load figures. Numbers follow the locale with at most two fraction digits.

#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QString>

#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/DisplayLink.hpp"

namespace tarnivox::DisplayFactRows {

struct Row {
  QString label;
  QString value;
  QString detail;          // a second, secondary text after the value (the rate's name)
  bool selectable = false;  // the value can be selected and copied as text
  // The text the row's copy button puts on the clipboard; empty without a button.
  QString copies;
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> hardwareRows(const DisplayHardwareInfo& info);
std::vector<Row> linkRows(const DisplayLink& link, const QLocale& locale = QLocale());

// 0 to 2 fraction digits, trailing zeros dropped, in the locale's own separators.
QString number(double value, const QLocale& locale = QLocale());
// "VGA", "DVI", "HDMI", "DisplayPort", "—".
QString interfaceName(EDID::Interface interface);
// The connector as the rows and the panel name it.
QString connectorName(DisplayLink::Connector connector);
// "RGB", "YCbCr 4:4:4", "YCbCr 4:2:2", "YCbCr 4:2:0", else "Dolby Vision".
QString encodingName(std::uint32_t encoding);

// What the link can carry, bits per second; none while unknown, and a capacity of 0 or less
// counts as unknown.
std::optional<double> capacity(const DisplayLink& link);

struct Load {
  enum class Colour { green, orange, red };
  double capacity = 0;
  std::optional<double> need;  // none under DSC, for Dolby Vision, without timing or colour mode
  std::optional<double> load;  // need ÷ capacity, at most 1
  Colour colour = Colour::green;
  QString text;                // the capacity row's value
  friend bool operator==(const Load&, const Load&) = default;
};
// The load section's figures; none without a capacity.
std::optional<Load> load(const DisplayLink& link, const QLocale& locale = QLocale());
// The filled part of the load bar: at least 8 wide.
double barWidth(double load, double trackWidth);
inline constexpr double minimumBarWidth = 8;

// The identifiers commands and support use: the device key (copied by its button), the maker
// and model codes and the serial number from a key of exactly three parts (the serial only when
// the hardware rows have none; "0" reads "—"), and the system's number of the display.
std::vector<Row> keyRows(const std::string& hardwareKey, const std::optional<DisplayHardwareInfo>& info,
                         std::uint32_t displayID);

// The panel's chips in order; the connector chip (first, when shown) is the one with a glyph.
std::vector<QString> chips(const DisplayLink& link, const QLocale& locale = QLocale());
// The panel has something to show: a connector other than the built-in one, a capacity, a DSC
// state or a colour mode.
bool hasFacts(const DisplayLink& link);

}  // namespace tarnivox::DisplayFactRows
