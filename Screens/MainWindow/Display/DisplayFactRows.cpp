/*
 * Turns the optional facts about a display into Russian text: labelled rows, chips and the figures
 * of the load bar. The functions keep no state; they read the hardware info or the link, skip a
 * fact that is absent and format the rest through a few shared helpers. capacity() decides whether
 * a bandwidth counts as known, load() builds on it, and linkRows() takes its capacity text from
 * load(), so the row and the panel show the same wording. Rates come in as bits per second and are
 * divided by 1e9 just before they become text.
 */
#include "Screens/MainWindow/Display/DisplayFactRows.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox::DisplayFactRows {

namespace {

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
// Plain digits without the locale's group separators, so a width of 2560 reads "2560" and not as a
// grouped number.
QString digits(std::int64_t value) { return QString::number(value); }

// Fills label and value alone; callers set detail, selectable and copies afterwards where a row
// needs them.
Row row(QString label, QString value) { return {std::move(label), std::move(value), {}, false, {}}; }

// Dereferences both lane fields, so callers check laneCount and laneRate first. Four lanes at
// 8.1e9 read "4 × 8,1 Гбит/с" in a Russian locale.
QString lanes(const DisplayLink& link, const QLocale& locale) {
  return digits(*link.laneCount) + QStringLiteral(" × ") + number(*link.laneRate / 1e9, locale) +
         QStringLiteral(" Гбит/с");
}

QString signal(const DisplayColorMode& mode) {
  return encodingName(mode.encoding) + QStringLiteral(", ") + digits(mode.bitDepth) + QStringLiteral(" бит на канал");
}

// A capacity of 25.92e9 with a need of 12.54e9 reads "25,92 Гбит/с, режиму нужно 12,54"; without a
// need the text ends after the unit.
QString capacityText(double capacity, std::optional<double> need, const QLocale& locale) {
  QString value = number(capacity / 1e9, locale) + QStringLiteral(" Гбит/с");
  if (need) value += QStringLiteral(", режиму нужно ") + number(*need / 1e9, locale);
  return value;
}

}  // namespace

QString number(double value, const QLocale& locale) {
  QString text = locale.toString(value, 'f', 2);
  const QString point = locale.decimalPoint();
  // Zeros are cut only behind a decimal point, so a whole number keeps its own: "100,00" becomes
  // "100," and then "100", while "59,94" stays as it is.
  if (text.contains(point)) {
    while (text.endsWith(locale.zeroDigit())) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QString interfaceName(EDID::Interface interface) {
  switch (interface) {
    case EDID::Interface::analog: return QStringLiteral("VGA");
    case EDID::Interface::dvi: return QStringLiteral("DVI");
    case EDID::Interface::hdmi: return QStringLiteral("HDMI");
    case EDID::Interface::displayPort: return QStringLiteral("DisplayPort");
    case EDID::Interface::other: return QStringLiteral("—");
  }
  // Reached by a value outside the listed enumerators, so the function still returns text.
  return QStringLiteral("—");
}

QString connectorName(DisplayLink::Connector connector) {
  if (connector == DisplayLink::Connector::virtual_) return QStringLiteral("Виртуальный (планшет, DisplayLink)");
  const auto name = DisplayLink::connectorText(connector);
  // The length is passed along with the pointer, so the text does not have to end in a zero byte.
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString encodingName(std::uint32_t encoding) {
  switch (encoding) {
    case 0: return QStringLiteral("RGB");
    case 1: return QStringLiteral("YCbCr 4:4:4");
    case 2: return QStringLiteral("YCbCr 4:2:2");
    case 3: return QStringLiteral("YCbCr 4:2:0");
    // Any number from 4 up lands here.
    default: return QStringLiteral("Dolby Vision");
  }
}

std::vector<Row> hardwareRows(const DisplayHardwareInfo& info) {
  std::vector<Row> rows;
  if (info.manufacturerID) {
    // A maker found by its ID reads as the name with the ID in brackets; one that is not found
    // reads as the bare ID.
    const auto vendor = EDID::vendorName(*info.manufacturerID);
    rows.push_back(row(QStringLiteral("Производитель"),
                       vendor ? text(*vendor) + QStringLiteral(" (") + text(*info.manufacturerID) + QStringLiteral(")")
                              : text(*info.manufacturerID)));
  }
  if (info.productName) rows.push_back(row(QStringLiteral("Модель"), text(*info.productName)));
  if (info.serial) rows.push_back(row(QStringLiteral("Серийный номер"), text(*info.serial)));
  // Must stay before the date row is added: it makes the rows so far selectable and leaves the
  // date as plain text.
  for (auto& shown : rows) shown.selectable = true;
  if (info.year) {
    // EDID's weeks run from 1 to 54; 0 and 255 say the week is not given.
    const bool hasWeek = info.week && *info.week >= 1 && *info.week <= 54;
    // Week 12 of 2021 reads "12-я неделя 2021 года"; with week 0 the text is just "2021 год".
    rows.push_back(row(QStringLiteral("Выпущен"),
                       hasWeek ? digits(*info.week) + QStringLiteral("-я неделя ") + digits(*info.year) +
                                     QStringLiteral(" года")
                               : digits(*info.year) + QStringLiteral(" год")));
  }
  if (info.edid) {
    if (info.edid->interface) {
      auto shown = row(QStringLiteral("Подключение"), interfaceName(*info.edid->interface));
      shown.selectable = true;
      rows.push_back(shown);
    }
    if (const auto& preferred = info.edid->preferred) {
      QString value = digits(preferred->width) + QStringLiteral("×") + digits(preferred->height);
      const auto rate = std::llround(preferred->refreshRate);  // halves away from zero
      // 59.94 shows as 60, and a rate below 0.5 rounds to 0 and leaves the size alone.
      if (rate >= 1) value += QStringLiteral(" @ ") + digits(rate) + QStringLiteral(" Гц");
      auto shown = row(QStringLiteral("Родной режим"), value);
      shown.selectable = true;
      rows.push_back(shown);
    }
  }
  // Depends on the raw bytes, not on the parsed EDID: bytes without a parsed form still get a row,
  // with "—" as the version and the hex text to copy.
  if (info.edidBytes) {
    auto shown = row(QStringLiteral("EDID"), QStringLiteral("Версия ") +
                                                 (info.edid ? text(info.edid->version) : QStringLiteral("—")));
    shown.copies = text(EDID::hex(*info.edidBytes));
    rows.push_back(shown);
  }
  return rows;
}

std::vector<Row> keyRows(const std::string& hardwareKey, const std::optional<DisplayHardwareInfo>& info,
                         std::uint32_t displayID) {
  std::vector<Row> rows;
  auto key = row(QStringLiteral("Ключ устройства"), text(hardwareKey));
  key.selectable = true;
  key.copies = key.value;
  rows.push_back(key);
  // Empty parts are dropped before counting, so a doubled hyphen does not add a part.
  const auto parts = key.value.split(QLatin1Char('-'), Qt::SkipEmptyParts);
  if (parts.size() == 3) {
    rows.push_back(row(QStringLiteral("Код производителя"), parts[0]));
    rows.push_back(row(QStringLiteral("Код модели"), parts[1]));
    if (!info || !info->serial)
      rows.push_back(row(QStringLiteral("Серийный номер"), parts[2] == QStringLiteral("0") ? QStringLiteral("—") : parts[2]));
  }
  rows.push_back(row(QStringLiteral("Номер в системе"), QString::number(displayID)));
  for (auto& shown : rows) shown.selectable = true;
  return rows;
}

std::optional<double> capacity(const DisplayLink& link) {
  const auto bandwidth = link.bandwidth();
  // Written as a negated comparison so that a NaN bandwidth is turned away too, not just zero and
  // negative values.
  if (!bandwidth || !(*bandwidth > 0)) return std::nullopt;
  return bandwidth;
}

std::vector<Row> linkRows(const DisplayLink& link, const QLocale& locale) {
  std::vector<Row> rows;
  if (link.connector && *link.connector != DisplayLink::Connector::builtIn)
    rows.push_back(row(QStringLiteral("Разъём"), connectorName(*link.connector)));
  if (link.laneRate && link.laneCount) {
    auto shown = row(QStringLiteral("Канал"), lanes(link, locale));
    if (const auto name = link.rateName()) shown.detail = text(*name);
    rows.push_back(shown);
  }
  if (const auto figures = load(link, locale)) rows.push_back(row(QStringLiteral("Пропускная способность"), figures->text));
  // Three states: unknown adds no row, while a known "off" is stated as a fact.
  if (link.dsc)
    rows.push_back(row(QStringLiteral("Сжатие DSC"), *link.dsc ? QStringLiteral("Включено") : QStringLiteral("Не используется")));
  if (link.colorMode) rows.push_back(row(QStringLiteral("Сигнал"), signal(*link.colorMode)));
  if (const auto& timing = link.timing) {
    auto shown = row(QStringLiteral("Тайминг"), digits(timing->width) + QStringLiteral("×") + digits(timing->height) +
                                                    QStringLiteral(", всего ") + digits(timing->totalWidth) +
                                                    QStringLiteral("×") + digits(timing->totalHeight) +
                                                    QStringLiteral(", ") + number(timing->refreshRate, locale) +
                                                    QStringLiteral(" Гц"));
    shown.selectable = true;
    rows.push_back(shown);
    // The totals include the blanking around the picture: 2200 × 1125 at 60 Hz gives 148.5 MHz.
    // Widening to double before multiplying keeps the product from overflowing an integer.
    rows.push_back(row(QStringLiteral("Пиксельная частота"),
                       number(double(timing->totalWidth) * double(timing->totalHeight) * timing->refreshRate / 1e6,
                              locale) +
                           QStringLiteral(" МГц")));
  }
  if (link.tiled.value_or(false)) rows.push_back(row(QStringLiteral("Тайлинг"), QStringLiteral("Экран собран из нескольких тайлов")));
  return rows;
}

std::optional<Load> load(const DisplayLink& link, const QLocale& locale) {
  const auto carried = capacity(link);
  if (!carried) return std::nullopt;
  Load figures;
  figures.capacity = *carried;
  figures.need = link.stream();
  if (figures.need) {
    // The share is capped at 1 for the bar, but the text below keeps the real need. A need of
    // 12.96e9 on 25.92e9 gives 0.5 and green; exactly 0.75 is already orange and exactly 0.92
    // already red.
    figures.load = std::min(*figures.need / *carried, 1.0);
    figures.colour = *figures.load < 0.75   ? Load::Colour::green
                     : *figures.load < 0.92 ? Load::Colour::orange
                                            : Load::Colour::red;
  }
  figures.text = capacityText(*carried, figures.need, locale);
  return figures;
}

// On a track 200 wide a load of 0.5 fills 100, while 0.01 would fill 2 and is raised to 8 to stay
// visible.
double barWidth(double load, double trackWidth) { return std::max(minimumBarWidth, load * trackWidth); }

std::vector<QString> chips(const DisplayLink& link, const QLocale& locale) {
  std::vector<QString> chips;
  // Has to stay the first chip: DisplayLinkPanel gives the glyph to index 0 when this same
  // condition holds.
  if (link.connector && *link.connector != DisplayLink::Connector::builtIn) chips.push_back(connectorName(*link.connector));
  if (link.laneRate && link.laneCount) chips.push_back(lanes(link, locale));
  if (const auto name = link.rateName()) chips.push_back(text(*name));
  if (link.dsc.value_or(false)) chips.push_back(QStringLiteral("Сжатие DSC"));
  if (link.colorMode) chips.push_back(signal(*link.colorMode));
  if (link.tiled.value_or(false)) chips.push_back(QStringLiteral("Тайлинг"));
  return chips;
}

// Lanes, a rate name, a timing or tiling do not count by themselves.
bool hasFacts(const DisplayLink& link) {
  return (link.connector && *link.connector != DisplayLink::Connector::builtIn) || capacity(link).has_value() ||
         link.dsc.has_value() || link.colorMode.has_value();
}

}  // namespace tarnivox::DisplayFactRows
