#include "Entities/Display/ReferenceMode.hpp"

#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {
namespace {

// The composed normal form of UTF-8 text; text that is not valid UTF-8 stays as it is, so two
// different malformed names never become equal through replacement characters.
std::string canonicalForm(const std::string& text) {
  const auto unicode = icu::UnicodeString::fromUTF8(text);
  std::string roundTrip;
  unicode.toUTF8String(roundTrip);
  if (roundTrip != text) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return text;
  const icu::UnicodeString normalized = nfc->normalize(unicode, status);
  if (U_FAILURE(status)) return text;
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

}  // namespace

ReferenceMode::ReferenceMode(std::int64_t index, std::string name)
    : index_(index), name_(std::move(name)), canonicalName_(canonicalForm(name_)) {}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ReferenceMode>::operator()(const tarnivox::ReferenceMode& mode) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, mode.index_, mode.canonicalName_);
  return seed;
}
