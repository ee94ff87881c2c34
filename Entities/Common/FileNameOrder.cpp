/*
 * Compares file names through an ICU collator that the constructor sets up once and compare then
 * reuses. Creation tries the default locale first and the root locale second. If both fail, the
 * collator stays empty and compare falls back to byte order, so sorting still works.
 */
#include "Entities/Common/FileNameOrder.hpp"

#include <cstdint>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

namespace tarnivox {

FileNameOrder::FileNameOrder() {
  // The "C" locale's collation is plain code-point order; file names want the general one.
  const icu::Locale& preferred = icu::Locale::getDefault();
  const bool isPOSIX = std::string_view(preferred.getVariant()) == "POSIX";
  UErrorCode status = U_ZERO_ERROR;
  collator_.reset(icu::Collator::createInstance(isPOSIX ? icu::Locale::getRoot() : preferred, status));
  if (U_FAILURE(status)) {
    // ICU functions return at once when handed a failed status, so without this reset the second
    // attempt would create nothing.
    status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (collator_) {
    status = U_ZERO_ERROR;
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator_->setAttribute(UCOL_CASE_FIRST, UCOL_UPPER_FIRST, status);
  }
}

FileNameOrder::~FileNameOrder() = default;

int FileNameOrder::compare(const std::string& a, const std::string& b) const {
  if (!collator_) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  const auto result = collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                             icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
  if (U_FAILURE(status)) return a.compare(b);
  return static_cast<int>(result);
}

}  // namespace tarnivox
