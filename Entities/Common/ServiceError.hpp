#pragma once
// The small error enumerations that services throw: a case, and for some cases the signed
// 32-bit status the failing system call returned. They carry no user text; what() is an
// English description for the log ("DisplayConnectionError.failed(-2)").
//
//   enum class FooErrorCase { failed, unsupported };
//   constexpr std::string_view errorTypeName(FooErrorCase) { return "FooError"; }
//   constexpr std::string_view errorCaseName(FooErrorCase c) { ... }
//   using FooError = ServiceError<FooErrorCase>;

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tarnivox {

template <class Case>
class ServiceError : public std::exception {
 public:
  explicit ServiceError(Case errorCase, std::optional<std::int32_t> code = std::nullopt)
      : case_(errorCase), code_(code) {
    text_ = std::string(errorTypeName(errorCase)) + "." + std::string(errorCaseName(errorCase));
    if (code_) text_ += "(" + std::to_string(*code_) + ")";
  }

  Case errorCase() const { return case_; }
  std::optional<std::int32_t> code() const { return code_; }
  const char* what() const noexcept override { return text_.c_str(); }

  friend bool operator==(const ServiceError& a, const ServiceError& b) {
    return a.case_ == b.case_ && a.code_ == b.code_;
  }

 private:
  Case case_;
  std::optional<std::int32_t> code_;
  std::string text_;
};

}  // namespace tarnivox
