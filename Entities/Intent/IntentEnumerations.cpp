/*
 * Converts the fixed choices between enum cases, stored values and shown titles. A case finds its
 * row by using its numeric value as an index, while a stored text is found by scanning the rows.
 * Angles have only titles in a table, as their stored value is computed from the case's position.
 */
#include "Entities/Intent/IntentEnumerations.hpp"

namespace tarnivox {

namespace {

template <class E>
struct Row {
  E value;
  std::string_view raw;
  std::string_view title;
};

// The raw texts must also be ones AppCommand::switchFromRawValue knows, because commandSwitch
// dereferences its answer.
constexpr std::array<Row<SwitchState::Case>, 3> switchRows{{
    {SwitchState::Case::on, "on", "Включить"},
    {SwitchState::Case::off, "off", "Выключить"},
    {SwitchState::Case::toggle, "toggle", "Переключить"},
}};

constexpr std::array<Row<SystemColorSetting::Case>, 3> colorRows{{
    {SystemColorSetting::Case::nightShift, "nightShift", "Ночной свет"},
    {SystemColorSetting::Case::trueTone, "trueTone", "Адаптивный белый"},
    {SystemColorSetting::Case::grayscale, "grayscale", "Оттенки серого"},
}};

constexpr std::array<std::string_view, 4> angleTitles{"Стандартно", "90°", "180°", "270°"};

template <class Rows, class E>
const auto& row(const Rows& rows, E value) {
  // Every case needs a row, in the enum's declaration order. With two rows swapped, rawValue and
  // title would answer for the wrong case.
  return rows[static_cast<std::size_t>(value)];
}

template <class Rows>
auto fromRaw(const Rows& rows, std::string_view text) -> std::optional<decltype(rows[0].value)> {
  // The comparison is exact, so "On" does not match "on".
  for (const auto& entry : rows)
    if (entry.raw == text) return entry.value;
  return std::nullopt;
}

}  // namespace

std::optional<SwitchState> SwitchState::fromRawValue(std::string_view text) {
  if (const auto value = fromRaw(switchRows, text)) return SwitchState(*value);
  return std::nullopt;
}
std::string_view SwitchState::rawValue() const { return row(switchRows, case_).raw; }
std::string_view SwitchState::title() const { return row(switchRows, case_).title; }
AppCommand::Switch SwitchState::commandSwitch() const {
  // The two enumerations share their values, so this always finds one.
  return *AppCommand::switchFromRawValue(rawValue());
}

std::optional<SystemColorSetting> SystemColorSetting::fromRawValue(std::string_view text) {
  if (const auto value = fromRaw(colorRows, text)) return SystemColorSetting(*value);
  return std::nullopt;
}
std::string_view SystemColorSetting::rawValue() const { return row(colorRows, case_).raw; }
std::string_view SystemColorSetting::title() const { return row(colorRows, case_).title; }

std::optional<RotationAngle> RotationAngle::fromRawValue(std::int64_t degrees) {
  // Compares against each case's computed degrees: 90 gives quarter, while 360 and -90 are not
  // wrapped round and give nothing.
  for (const auto value : allCases)
    if (RotationAngle(value).rawValue() == degrees) return RotationAngle(value);
  return std::nullopt;
}
std::string_view RotationAngle::title() const { return angleTitles[static_cast<std::size_t>(case_)]; }

}  // namespace tarnivox
