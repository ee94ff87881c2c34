#include "Entities/ColorAdjust/ColorProfile.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tarnivox {
namespace {

// The order the system uses for file names: the user's locale, case ignored except to break
// ties (upper case first), runs of digits compared by value.
class FileNameOrder {
 public:
  FileNameOrder() {
    // The "C" locale's collation is plain code-point order; file names want the general one.
    const icu::Locale& preferred = icu::Locale::getDefault();
    const bool isPOSIX = std::string_view(preferred.getVariant()) == "POSIX";
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(isPOSIX ? icu::Locale::getRoot() : preferred, status));
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator_) {
      status = U_ZERO_ERROR;
      collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
      collator_->setAttribute(UCOL_CASE_FIRST, UCOL_UPPER_FIRST, status);
    }
  }

  // Negative, zero or positive as `a` sorts before, with or after `b`.
  int compare(const std::string& a, const std::string& b) const {
    if (!collator_) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                               icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return static_cast<int>(result);
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace

std::vector<ColorProfile> ColorProfile::pickerItems(const std::vector<ColorProfile>& installed,
                                                    const std::optional<FileURL>& current) {
  // Keyed by the standardized file, so that one file reached by two paths is listed once.
  std::map<FileURL, ColorProfile> byFile;
  for (const auto& profile : installed) byFile.try_emplace(profile.url.standardized(), profile);
  if (current) {
    const FileURL key = current->standardized();
    const auto existing = byFile.find(key);
    std::string name = existing != byFile.end() ? existing->second.name : current->nameWithoutExtension();
    byFile.insert_or_assign(key, ColorProfile{*current, std::move(name)});
  }

  std::vector<ColorProfile> items;
  items.reserve(byFile.size());
  std::unordered_map<std::string, int> nameCounts;
  for (auto& [key, profile] : byFile) {
    ++nameCounts[profile.name];
    items.push_back(std::move(profile));
  }
  for (auto& item : items) {
    if (nameCounts[item.name] > 1)
      item.name += " (" + item.url.deletingLastPathComponent().lastPathComponent() + ")";
  }

  const FileNameOrder order;
  std::stable_sort(items.begin(), items.end(), [&](const ColorProfile& a, const ColorProfile& b) {
    const int byName = order.compare(a.name, b.name);
    if (byName != 0) return byName < 0;
    return a.url.path() < b.url.path();
  });
  return items;
}

std::optional<FileURL> ColorProfile::custom(const std::map<std::string, FileURL>& profiles,
                                            const std::optional<std::string>& defaultID, const std::string& aliasID) {
  if (defaultID) {
    if (const auto it = profiles.find(*defaultID); it != profiles.end()) return it->second;
  }
  if (const auto it = profiles.find(aliasID); it != profiles.end()) return it->second;
  return std::nullopt;
}

}  // namespace tarnivox
