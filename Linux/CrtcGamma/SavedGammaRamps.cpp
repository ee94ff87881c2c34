/*
 * Turns the saved ramps of a server's CRTCs into JSON text and back. Writing trusts the struct as
 * it stands, while reading checks sizes, types, lengths and duplicates as it goes and throws
 * DecodingError at the first mismatch, so a caller gets a complete value or none. Each entry is
 * built in order: the original ramps come first, since the optional ones are measured against
 * them.
 */
#include "Linux/CrtcGamma/SavedGammaRamps.hpp"

#include <set>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

namespace {

Json rampJson(const std::vector<std::uint16_t>& ramp) { return Json(ramp); }

Json rampsJson(const GammaRamps& ramps) {
  // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
  return {{"red", rampJson(ramps.red)}, {"green", rampJson(ramps.green)}, {"blue", rampJson(ramps.blue)}};
}

std::vector<std::uint16_t> rampFrom(const Json& crtc, std::string_view key) {
  const auto it = crtc.find(std::string(key));
  if (it == crtc.end() || !it->is_array()) throw DecodingError("\"" + std::string(key) + "\" is not a list");
  // The length is checked before reserve, so the list in the file cannot decide how much is
  // allocated here.
  if (it->size() < 2 || it->size() > SavedGammaRamps::maximumSize)
    throw DecodingError("\"" + std::string(key) + "\" has " + std::to_string(it->size()) + " entries, not 2..." +
                        std::to_string(SavedGammaRamps::maximumSize));
  std::vector<std::uint16_t> ramp;
  ramp.reserve(it->size());
  for (const Json& entry : *it) {
    // Negative numbers and fractions fail the unsigned test. The comparison is made in 64 bits,
    // before narrowing, because 65536 would otherwise turn into 0.
    if (!entry.is_number_unsigned() || entry.get<std::uint64_t>() > 65535)
      throw DecodingError("\"" + std::string(key) + "\" holds a value that is no 16-bit level");
    ramp.push_back(static_cast<std::uint16_t>(entry.get<std::uint64_t>()));
  }
  return ramp;
}

// Ramps this run set on a CRTC (under "set" or "previous"), as long as its originals.
std::optional<GammaRamps> setRamps(const Json& entry, std::string_view key, const SavedGammaRamps::Crtc& crtc) {
  const auto found = entry.find(std::string(key));
  // A missing key is accepted and leaves the field empty; a key that is present but malformed
  // makes the whole parse fail.
  if (found == entry.end()) return std::nullopt;
  json::requireObject(*found, "the ramps set");
  GammaRamps ramps{rampFrom(*found, "red"), rampFrom(*found, "green"), rampFrom(*found, "blue")};
  if (!ramps.isWellFormed() || ramps.size() != crtc.original.size())
    throw DecodingError("The ramps set on CRTC " + std::to_string(crtc.crtc) + " differ in length");
  return ramps;
}

}  // namespace

std::string SavedGammaRamps::text() const {
  Json list = Json::array();
  for (const Crtc& entry : crtcs) {
    Json crtc = rampsJson(entry.original);
    crtc["crtc"] = entry.crtc;
    crtc["output"] = entry.output;
    // Absent ramps are left out rather than written as null, which setRamps would reject as not
    // being an object.
    if (entry.set) crtc["set"] = rampsJson(*entry.set);
    if (entry.previous) crtc["previous"] = rampsJson(*entry.previous);
    list.push_back(std::move(crtc));
  }
  return Json{{"display", display}, {"crtcs", std::move(list)}}.dump();
}

SavedGammaRamps SavedGammaRamps::parse(std::string_view text) {
  // The size is tested before the parser runs, so an oversized text costs no parsing.
  if (text.size() > maximumFileBytes) throw DecodingError("The file is larger than its limit");
  const Json root = json::parse(text, 5);
  json::requireObject(root, "the saved ramps");
  SavedGammaRamps saved;
  saved.display = json::required<std::string>(root, "display");
  const auto list = root.find("crtcs");
  if (list == root.end() || !list->is_array()) throw DecodingError("\"crtcs\" is not a list");
  if (list->size() > maximumCrtcs) throw DecodingError("More than " + std::to_string(maximumCrtcs) + " CRTCs");
  std::set<std::uint32_t> seen;
  for (const Json& entry : *list) {
    json::requireObject(entry, "a saved CRTC");
    Crtc crtc;
    crtc.crtc = json::required<std::uint32_t>(entry, "crtc");
    crtc.output = json::required<std::string>(entry, "output");
    crtc.original = {rampFrom(entry, "red"), rampFrom(entry, "green"), rampFrom(entry, "blue")};
    if (!crtc.original.isWellFormed())
      throw DecodingError("The ramps of CRTC " + std::to_string(crtc.crtc) + " differ in length");
    // This has to follow the check of the originals, whose length is the measure here: originals
    // of 256 entries reject set ramps of 1024.
    crtc.set = setRamps(entry, "set", crtc);
    crtc.previous = setRamps(entry, "previous", crtc);
    // insert reports false for a number already in the set, so a second entry for one CRTC fails
    // the parse instead of overriding the first.
    if (!seen.insert(crtc.crtc).second) throw DecodingError("CRTC " + std::to_string(crtc.crtc) + " is named twice");
    saved.crtcs.push_back(std::move(crtc));
  }
  return saved;
}

}  // namespace tarnivox
