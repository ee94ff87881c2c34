/*
 * Turns what is typed in the form into a size and a verdict on it. number() reads one field,
 * resolution() joins both sides with the HiDPI flag, and problem() and exists() judge the result.
 * message() and canAdd() build on those two, so the text under the fields and the state of the add
 * button follow the same checks. Nothing is cached: each call works from the current fields.
 */
#include "Features/ToggleHiDPI/CustomResolutionDraft.hpp"

#include <algorithm>

#include <QLocale>

namespace tarnivox {

// The sign check comes first because toLongLong() accepts signs: "-0" would otherwise pass the
// range test as 0. " 1920 " gives 1920, while "65536", an empty text or a grouped number gives
// nothing.
std::optional<std::int64_t> CustomResolutionDraft::number(const QString& text) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(locale.positiveSign()) || trimmed.startsWith(locale.negativeSign())) return std::nullopt;
  bool ok = false;
  const qlonglong value = locale.toLongLong(trimmed, &ok);
  if (!ok || value < 0 || value > largestNumber) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<QString> CustomResolutionDraft::message(const std::optional<CustomResolution::Problem>& problem,
                                                      bool exists) {
  // A saved size wins over a problem, so only one line is shown.
  if (exists) return QStringLiteral("Такое разрешение уже есть");
  if (!problem) return std::nullopt;
  switch (problem->kind) {
    case CustomResolution::Problem::Kind::tooSmall:
      return QStringLiteral("Слишком маленькое: не меньше 640 × 360");
    case CustomResolution::Problem::Kind::odd:
      return QStringLiteral("Для обычного режима нужны чётные числа");
    case CustomResolution::Problem::Kind::tooLarge:
      return QStringLiteral("Слишком большое для этого экрана: не больше %1 × %2")
          .arg(problem->largestFitting.width)
          .arg(problem->largestFitting.height);
  }
  return std::nullopt;
}

std::optional<CustomResolution> CustomResolutionDraft::resolution() const {
  if (!width || !height) return std::nullopt;
  return CustomResolution{*width, *height, hiDPI};
}

std::optional<CustomResolution::Problem> CustomResolutionDraft::problem() const {
  const auto candidate = resolution();
  if (!candidate) return std::nullopt;
  return candidate->problem(scale.maxPixels);
}

bool CustomResolutionDraft::exists(const std::vector<CustomResolution>& saved) const {
  const auto candidate = resolution();
  return candidate && std::find(saved.begin(), saved.end(), *candidate) != saved.end();
}

// An incomplete draft gives no message either, so silence does not mean that canAdd() is true.
std::optional<QString> CustomResolutionDraft::message(const std::vector<CustomResolution>& saved) const {
  return message(problem(), exists(saved));
}

bool CustomResolutionDraft::canAdd(const std::vector<CustomResolution>& saved) const {
  return resolution() && !problem() && !exists(saved);
}

// Replaces a height already typed. With a width of 2560, 16:9 gives 1440.
void CustomResolutionDraft::apply(const Shortcut& shortcut) {
  if (!width) width = scale.native.width;
  height = CustomResolution::heightForWidth(*width, shortcut.ratio);
}

}  // namespace tarnivox
