#pragma once
// The fixed choices the automation actions take: what to do with a switch, which system colour
// setting, and a rotation angle. Each case has its stored value and the text the choice shows;
// the cases are listed in declaration order.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Entities/Command/AppCommand.hpp"

namespace tarnivox {

class SwitchState {
 public:
  enum class Case { on, off, toggle };
  static constexpr std::string_view typeTitle = "Состояние";
  static constexpr std::array<Case, 3> allCases{Case::on, Case::off, Case::toggle};

  constexpr SwitchState(Case value) : case_(value) {}  // NOLINT(google-explicit-constructor)
  // Nothing for any other text than "on", "off" and "toggle".
  static std::optional<SwitchState> fromRawValue(std::string_view text);
  std::string_view rawValue() const;
  std::string_view title() const;
  // The command grammar's switch of the same value.
  AppCommand::Switch commandSwitch() const;
  Case value() const { return case_; }
  friend bool operator==(SwitchState, SwitchState) = default;

 private:
  Case case_;
};

class SystemColorSetting {
 public:
  enum class Case { nightShift, trueTone, grayscale };
  static constexpr std::string_view typeTitle = "Настройка цвета";
  static constexpr std::array<Case, 3> allCases{Case::nightShift, Case::trueTone, Case::grayscale};

  constexpr SystemColorSetting(Case value) : case_(value) {}  // NOLINT(google-explicit-constructor)
  static std::optional<SystemColorSetting> fromRawValue(std::string_view text);
  std::string_view rawValue() const;
  std::string_view title() const;
  Case value() const { return case_; }
  friend bool operator==(SystemColorSetting, SystemColorSetting) = default;

 private:
  Case case_;
};

class RotationAngle {
 public:
  enum class Case { none, quarter, half, threeQuarters };
  static constexpr std::string_view typeTitle = "Поворот";
  static constexpr std::array<Case, 4> allCases{Case::none, Case::quarter, Case::half, Case::threeQuarters};

  constexpr RotationAngle(Case value) : case_(value) {}  // NOLINT(google-explicit-constructor)
  // Nothing for any value other than 0, 90, 180 and 270.
  static std::optional<RotationAngle> fromRawValue(std::int64_t degrees);
  // 90 × the case's position.
  std::int64_t rawValue() const { return 90 * static_cast<std::int64_t>(case_); }
  std::string_view title() const;
  Case value() const { return case_; }
  friend bool operator==(RotationAngle, RotationAngle) = default;

 private:
  Case case_;
};

}  // namespace tarnivox
