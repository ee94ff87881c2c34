/*
 * Reads the connector folders under class/drm into DRMConnector values in two layers: the DRMText
 * functions judge text and bytes without touching the disk, and the functions after them fetch
 * files and links and pass what they read through those checks. readDRMConnectors() walks the
 * folder once. An entry whose name does not parse is skipped, while a status, EDID, mode or
 * adapter that cannot be read leaves only its own field at the default.
 */
#include "Linux/DRM/DRMConnectors.hpp"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <system_error>

#include "Entities/Services/Common/RegularFile.hpp"

namespace tarnivox {

namespace DRMText {

namespace {

constexpr std::size_t kBlock = 128;
constexpr std::size_t kMaxBlocks = 256;
constexpr std::array<std::uint8_t, 8> kEDIDHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> dimension(std::string_view digits) {
  // Six digits at most keep the value under 1,000,000, so from_chars cannot overflow and its
  // result needs no check.
  if (!allDigits(digits) || digits.size() > 6) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ConnectorName> parseConnectorName(std::string_view name) {
  if (name.size() > 64 || !name.starts_with("card")) return std::nullopt;
  const auto dash = name.find('-');
  // The first dash ends the card and the last one starts the number: "card0-HDMI-A-2" splits at
  // index 5 into "card0" and "HDMI-A-2", and the rest at its index 6 into the type "HDMI-A" and
  // "2". An empty type, as in "card0--1", is refused by last == 0.
  if (dash == std::string_view::npos || !allDigits(name.substr(4, dash - 4))) return std::nullopt;
  const auto connector = name.substr(dash + 1);
  // The type, then the connector's number among those of its type: "HDMI-A-2" is HDMI-A, 2.
  const auto last = connector.rfind('-');
  if (last == std::string_view::npos || last == 0 || !allDigits(connector.substr(last + 1))) return std::nullopt;
  const auto type = connector.substr(0, last);
  const bool printable = std::all_of(type.begin(), type.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
  if (!printable) return std::nullopt;
  return ConnectorName{std::string(name.substr(0, dash)), std::string(connector), std::string(type)};
}

bool isBuiltInType(std::string_view type) { return type == "eDP" || type == "LVDS" || type == "DSI"; }

DRMConnector::Status parseStatus(std::string_view text) {
  if (text == "connected") return DRMConnector::Status::connected;
  if (text == "disconnected") return DRMConnector::Status::disconnected;
  return DRMConnector::Status::unknown;
}

bool parseEnabled(std::string_view text) { return text == "enabled"; }

std::optional<DRMConnector::Mode> parseMode(std::string_view text) {
  // Without a newline find() gives npos and substr() takes the whole text. In "1920x1080i" the
  // height must lose its i before dimension(), which accepts digits only.
  const auto line = text.substr(0, text.find('\n'));
  const auto x = line.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto heightText = line.substr(x + 1);
  if (heightText.ends_with('i')) heightText.remove_suffix(1);  // interlaced
  const auto width = dimension(line.substr(0, x));
  const auto height = dimension(heightText);
  if (!width || !height) return std::nullopt;
  return DRMConnector::Mode{*width, *height};
}

bool isAdapterName(std::string_view name) {
  return name.starts_with("i2c-") && name.size() <= 10 && allDigits(name.substr(4));
}

Bytes acceptEDID(std::string_view bytes) {
  // The size checks come first: a non-empty whole number of blocks has at least 128 bytes, so
  // comparing the 8 header bytes cannot run past the end.
  if (bytes.empty() || bytes.size() % kBlock != 0 || bytes.size() > kBlock * kMaxBlocks) return {};
  if (!std::equal(kEDIDHeader.begin(), kEDIDHeader.end(), bytes.begin(),
                  [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
    return {};
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace DRMText

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxConnectors = 256;
constexpr std::size_t kAttributeLimit = 4096;  // a sysfs text attribute is at most a page
constexpr std::size_t kEDIDLimit = 128 * 256;

std::optional<std::string> readBounded(const fs::path& file, std::size_t limit) {
  try {
    return readRegularFile(QString::fromStdString(file.string()), limit);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string attribute(const fs::path& file) {
  // The trailing newline has to go because parseStatus() and parseEnabled() compare the whole
  // text. An unreadable file becomes an empty text, which means status unknown and not enabled.
  auto text = readBounded(file, kAttributeLimit).value_or(std::string());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

// The first `i2c-<n>` folder directly inside `folder`.
std::optional<std::string> adapterInside(const fs::path& folder) {
  std::error_code error;
  std::optional<std::string> found;
  std::size_t seen = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end && seen < 4096; it.increment(error), ++seen) {
    const auto name = it->path().filename().string();
    // The smallest name wins, whatever order the folder is listed in. Names compare as text, so
    // "i2c-10" comes before "i2c-9".
    if (DRMText::isAdapterName(name) && (!found || name < *found)) found = name;
  }
  return found;
}

std::optional<std::string> adapterOf(const fs::path& folder) {
  std::error_code error;
  // The `ddc` link names the adapter's own folder.
  const auto link = fs::read_symlink(folder / "ddc", error);
  if (!error) {
    // Only the last part of the link's target counts: "../../../i2c-5" gives "i2c-5". A target
    // with another kind of name falls through to the folder searches below.
    const auto name = link.lexically_normal().filename().string();
    if (DRMText::isAdapterName(name)) return name;
  }
  if (auto inside = adapterInside(folder)) return inside;
  // DisplayPort: the I2C adapter over the AUX channel.
  std::optional<std::string> found;
  std::size_t seen = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end && seen < 4096; it.increment(error), ++seen) {
    if (!it->path().filename().string().starts_with("drm_dp_aux")) continue;
    if (auto inside = adapterInside(it->path()); inside && (!found || *inside < *found)) found = inside;
  }
  return found;
}

}  // namespace

std::vector<DRMConnector> readDRMConnectors(const fs::path& sysfsRoot) {
  std::vector<DRMConnector> connectors;
  std::error_code error;
  const auto classFolder = sysfsRoot / "class" / "drm";
  std::size_t seen = 0;
  // A class folder that cannot be opened ends the loop before its first turn, so the result is an
  // empty list.
  for (fs::directory_iterator it(classFolder, error), end;
       !error && it != end && connectors.size() < kMaxConnectors && seen < 4096; it.increment(error), ++seen) {
    const auto name = it->path().filename().string();
    auto parsed = DRMText::parseConnectorName(name);
    if (!parsed) continue;
    std::error_code kind;
    // is_directory() follows links, which is needed because the entries of a sysfs class folder
    // are links to the device folders.
    if (!fs::is_directory(it->path(), kind)) continue;
    DRMConnector connector;
    connector.name = name;
    connector.card = std::move(parsed->card);
    connector.connector = std::move(parsed->connector);
    connector.type = std::move(parsed->type);
    connector.builtIn = DRMText::isBuiltInType(connector.type);
    connector.status = DRMText::parseStatus(attribute(it->path() / "status"));
    connector.enabled = DRMText::parseEnabled(attribute(it->path() / "enabled"));
    if (const auto edid = readBounded(it->path() / "edid", kEDIDLimit)) connector.edid = DRMText::acceptEDID(*edid);
    if (const auto modes = readBounded(it->path() / "modes", kAttributeLimit)) connector.mode = DRMText::parseMode(*modes);
    connector.adapter = adapterOf(it->path());
    connectors.push_back(std::move(connector));
  }
  // Directory order is unspecified. Sorting gives equal readings the same order, which
  // DRMDisplayRepository relies on when it names displays and picks the main one. The cap of 256
  // applies earlier, to the entries as they are met.
  std::sort(connectors.begin(), connectors.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return connectors;
}

}  // namespace tarnivox
