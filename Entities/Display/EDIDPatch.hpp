#pragma once
// The user's edits to a display's EDID: monitor name, physical size, RGB-only output, a new
// native timing and extra timings. Applying it rewrites a whole EDID (base block and
// extension blocks) into the bytes handed to the system as a virtual EDID.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct EDIDPatch {
  struct Timing {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t refreshRate = 0;  // whole Hz

    Json toJson() const;
    static Timing fromJson(const Json& json);
    friend bool operator==(const Timing&, const Timing&) = default;
  };

  struct Size {
    std::int64_t widthCM = 0;
    std::int64_t heightCM = 0;

    Json toJson() const;
    static Size fromJson(const Json& json);
    friend bool operator==(const Size&, const Size&) = default;
  };

  enum class Failure { invalidEDID, badName, badSize, badTiming, clockTooHigh, noRoom };

  // What apply throws; it carries no text, the feature that shows it words it.
  class Error : public std::exception {
   public:
    explicit Error(Failure failure) : failure_(failure) {}
    Failure failure() const { return failure_; }
    const char* what() const noexcept override;

   private:
    Failure failure_;
  };

  std::optional<std::string> name;
  std::optional<Size> size;
  bool forceRGB = false;
  std::vector<Timing> extraTimings;
  std::optional<Timing> native;

  bool isEmpty() const;

  // The rewritten EDID; throws Error. The input is never changed.
  std::vector<std::uint8_t> apply(std::span<const std::uint8_t> bytes) const;

  // Whether RGB-only output would change anything in these bytes.
  static bool advertisesYCbCr(std::span<const std::uint8_t> bytes);

  Json toJson() const;
  static EDIDPatch fromJson(const Json& json);

  friend bool operator==(const EDIDPatch&, const EDIDPatch&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::EDIDPatch::Timing> {
  std::size_t operator()(const tarnivox::EDIDPatch::Timing& t) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, t.width, t.height, t.refreshRate);
    return seed;
  }
};
