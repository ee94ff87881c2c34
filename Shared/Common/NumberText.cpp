/*
 * Formats numbers through a copy of the locale with digit grouping turned off.
 */
#include "Shared/Common/NumberText.hpp"

#include <cmath>

namespace tarnivox {

QString hertzText(double rate, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = plain.toString(rate, 'f', 3);
  const QString point = plain.decimalPoint();
  // Zeros are dropped only behind a decimal point, so 60.000 becomes "60" and 59.940 becomes
  // "59.94", while whole digits stay.
  if (text.contains(point)) {
    while (text.endsWith(plain.zeroDigit())) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QString percentText(double level, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain.toString(std::lround(level * 100)) + QChar(0x00A0) + plain.percent();
}

}  // namespace tarnivox
