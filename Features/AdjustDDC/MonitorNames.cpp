/*
 * Turns the numeric values of input sources and colour presets into the text users see. Values
 * with a fixed name are matched first, numbered groups are computed by an offset, and what is left
 * gets a localised text with the value in hexadecimal.
 */
#include "Features/AdjustDDC/MonitorNames.hpp"

#include <QCoreApplication>
#include <QString>

#include <array>

namespace tarnivox::MonitorNames {

namespace {

// Pads to two digits and puts letters in upper case: 14 gives "0E", 26 gives "1A".
QString twoHexDigits(std::uint8_t value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

// Localisable texts are keyed by their Russian source text, with the number as an argument.
std::string localised(const char* source, const QString& argument) {
  return QCoreApplication::translate("MonitorNames", source).arg(argument).toStdString();
}

constexpr std::array<double, 8> kKelvins = {4000, 5000, 6500, 7500, 8200, 9300, 10000, 11500};

}  // namespace

std::string input(std::uint8_t value) {
  switch (value) {
    case 1: return "VGA 1";
    case 2: return "VGA 2";
    case 3: return "DVI 1";
    case 4: return "DVI 2";
    case 15: return "DisplayPort 1";
    case 16: return "DisplayPort 2";
    case 17: return "HDMI 1";
    case 18: return "HDMI 2";
    case 19: return "HDMI 3";
    case 27: return "USB-C";
    default: break;
  }
  // Each group counts from 1 by subtracting the value just before its first: 6 gives "Composite
  // 2", 12 gives "Component 1".
  if (value >= 5 && value <= 6) return "Composite " + std::to_string(value - 4);
  if (value >= 7 && value <= 8) return "S-Video " + std::to_string(value - 6);
  if (value >= 9 && value <= 11) return "TV " + std::to_string(value - 8);
  if (value >= 12 && value <= 14) return "Component " + std::to_string(value - 11);
  return localised("Вход %1", twoHexDigits(value));
}

std::string preset(std::uint8_t value) {
  if (value == 1) return "sRGB";
  if (value == 2) return QCoreApplication::translate("MonitorNames", "Родной цвет панели").toStdString();
  // Takes the presets 3 to 10, so the custom range and the fallback below see only what kelvin()
  // declines.
  if (const auto temperature = kelvin(value)) return std::to_string(static_cast<int>(*temperature)) + " K";
  if (value >= 11 && value <= 13) return localised("Свой %1", QString::number(value - 10));
  return localised("Режим %1", twoHexDigits(value));
}

std::optional<double> kelvin(std::uint8_t preset) {
  // This check keeps the index within the eight entries: preset 3 reads entry 0, 5 reads entry 2
  // (6500) and 10 reads entry 7.
  if (preset < 3 || preset > 10) return std::nullopt;
  return kKelvins[preset - 3];
}

}  // namespace tarnivox::MonitorNames
