#pragma once
// The window server's private display functions of the simulated desk: software disconnect,
// HDR, signal output modes and underscan. The framework and each function can be missing;
// callers look them up by name first, as they would in a library opened at run time.

#include <cstdint>
#include <optional>
#include <string>

#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

// One signal output mode of a link, as the framework describes it.
struct OutputLinkDescription {
  std::uint32_t bitDepth = 0;
  std::uint32_t range = 0;
  std::uint32_t eotf = 0;
  std::uint32_t pixelEncoding = 0;
};

class SkyLight {
 public:
  static constexpr std::string_view frameworkName = "SkyLight";

  // The framework, or nothing when this desk lacks it.
  static std::optional<SkyLight> open(DeskState& desk);
  // Whether a function of the framework can be found by this name.
  bool resolves(const std::string& function) const;

  std::int32_t configureDisplayEnabled(DisplayConfiguration configuration, DisplayID display, bool enabled);
  bool displaySupportsHDRMode(DisplayID display) const;
  bool displayIsHDRModeEnabled(DisplayID display) const;
  std::int32_t displaySetHDRModeEnabled(DisplayID display, bool enabled, std::int32_t reserved1,
                                        std::int32_t reserved2);

  std::int32_t currentDisplayMode(DisplayID display, std::int32_t& modeNumber) const;
  std::int32_t displayOutputModeCount(DisplayID display, std::int32_t modeNumber, std::int32_t& count) const;
  // Fills at most `count` entries of `links`; `count` comes back as the number the link offers.
  std::int32_t displayOutputModeLinkDescriptions(DisplayID display, std::int32_t modeNumber,
                                                 OutputLinkDescription* links, std::int32_t& count,
                                                 std::int32_t& currentIndex) const;
  std::int32_t configureDisplayOutputMode(DisplayConfiguration configuration, DisplayID display,
                                          OutputLinkDescription link);
  std::int32_t displayUnderscanParameters(DisplayID display, float& minimum, float& maximum, float& current) const;
  std::int32_t displaySetUnderscan(DisplayID display, float value);

 private:
  explicit SkyLight(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox
