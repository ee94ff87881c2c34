#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarnivox {

// The failure of a brightness backend; carries no user text.
class BrightnessError : public std::runtime_error {
 public:
  enum class Kind {
    failed,       // the system returned `status`
    unsupported,  // the display cannot be driven this way
  };

  static BrightnessError failed(std::int32_t status) { return BrightnessError(Kind::failed, status); }
  static BrightnessError unsupported() { return BrightnessError(Kind::unsupported, 0); }

  Kind kind() const { return kind_; }
  std::int32_t status() const { return status_; }

 private:
  BrightnessError(Kind kind, std::int32_t status)
      : std::runtime_error(kind == Kind::failed ? "failed(" + std::to_string(status) + ")" : "unsupported"),
        kind_(kind),
        status_(status) {}

  Kind kind_;
  std::int32_t status_;
};

}  // namespace tarnivox
