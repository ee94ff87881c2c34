/*
 * Converts a table reference to and from JSON. Reading refuses any file name that is not a UUID in
 * its exact stored spelling plus the extension; writing does no such check.
 */
#include "Entities/VideoFilter/LUTReference.hpp"

#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

namespace {
constexpr std::string_view kExtension = ".cube";
}

bool LUTReference::isValidFileName(std::string_view file) {
  // With `<=`, a bare ".cube" is refused here, before an empty stem reaches the parser.
  if (file.size() <= kExtension.size() || !file.ends_with(kExtension)) return false;
  const auto stem = file.substr(0, file.size() - kExtension.size());
  // Uuid::parse takes either case; the stored names are the upper-case text exactly.
  const auto uuid = Uuid::parse(stem);
  return uuid && uuid->string() == stem;
}

Json LUTReference::toJson() const { return Json{{"file", file}, {"name", name}}; }

LUTReference LUTReference::fromJson(const Json& value) {
  json::requireObject(value, "LUTReference");
  LUTReference reference{json::required<std::string>(value, "file"), json::required<std::string>(value, "name")};
  if (!isValidFileName(reference.file))
    throw DecodingError("\"file\": not the name of an imported table: " + reference.file);
  return reference;
}

}  // namespace tarnivox
