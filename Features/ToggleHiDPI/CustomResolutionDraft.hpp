#pragma once
// What the custom resolution form holds while the user types: the two numbers, the HiDPI flag,
// and what they amount to against the display's limits and its saved resolutions. The form
// draws from it; nothing here touches a display.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Display/SmoothScale.hpp"

namespace tarnivox {

struct CustomResolutionDraft {
  // An aspect-ratio shortcut of the form.
  struct Shortcut {
    std::string_view name;
    CustomResolution::Ratio ratio;
  };
  // "21:9" computes with 64:27.
  static constexpr Shortcut shortcuts[] = {{"16:9", {16, 9}}, {"16:10", {16, 10}}, {"21:9", {64, 27}}};
  // The most a field takes, so that no size arithmetic overflows.
  static constexpr std::int64_t largestNumber = 65535;

  SmoothScale scale;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  bool hiDPI = true;

  // A field's text as a number: whole, without signs or grouping, at most largestNumber;
  // nothing for any other text.
  static std::optional<std::int64_t> number(const QString& text);
  // The text under the fields for a problem, or for a size already saved; nothing when the
  // size can be added.
  static std::optional<QString> message(const std::optional<CustomResolution::Problem>& problem, bool exists);

  // Present once both numbers are.
  std::optional<CustomResolution> resolution() const;
  std::optional<CustomResolution::Problem> problem() const;
  bool exists(const std::vector<CustomResolution>& saved) const;
  std::optional<QString> message(const std::vector<CustomResolution>& saved) const;
  bool canAdd(const std::vector<CustomResolution>& saved) const;
  // The height for the width (the native width when none is typed yet) at the shortcut's ratio.
  void apply(const Shortcut& shortcut);
};

}  // namespace tarnivox
