/*
 * Writes a profile choice as a JSON object with one case key and reads it back.
 */
#include "Entities/ColorAdjust/ProfileChoice.hpp"

#include <string_view>

namespace tarnivox {
namespace {

constexpr std::string_view factoryCase = "factory";
constexpr std::string_view customCase = "custom";
constexpr std::string_view cases[] = {factoryCase, customCase};

}  // namespace

Json ProfileChoice::toJson() const {
  if (!url_) return json::encodeCase(factoryCase);
  return json::encodeCase(customCase, Json{{"_0", url_->toJson()}});
}

ProfileChoice ProfileChoice::fromJson(const Json& value) {
  const auto found = json::decodeCase(value, cases);
  // Checked for both cases, so a `factory` payload must be an object too, although nothing is read
  // from it.
  json::requireObject(found.payload, found.name);
  if (found.name == factoryCase) return factory();
  return custom(json::required<FileURL>(found.payload, "_0"));
}

}  // namespace tarnivox
