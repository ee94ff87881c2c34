#pragma once
// Real EDIDs with the text that edid-decode printed for them (tests/Entities/Display/edid/).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Support/SourcePath.hpp"

namespace tarnivox::testing {

struct EDIDFixture {
  std::string file;
  std::vector<std::uint8_t> bytes;  // all blocks
  std::string text;                 // edid-decode's report
};

// Beside this header.
inline std::filesystem::path edidFixtureFolder() { return sourcePath(__FILE__).parent_path() / "edid"; }

// The bytes of the "edid-decode (hex):" section: pairs separated by spaces, blocks by empty
// lines, the section ended by a line of dashes.
inline std::vector<std::uint8_t> hexBlock(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream lines(text.substr(text.find("edid-decode (hex):") + 18));
  std::string line;
  while (std::getline(lines, line) && line.rfind("---", 0) != 0) {
    std::istringstream pairs(line);
    std::string pair;
    while (pairs >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
  }
  return bytes;
}

inline EDIDFixture loadEDIDFixture(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  EDIDFixture fixture{path.filename().string(), {}, buffer.str()};
  fixture.bytes = hexBlock(fixture.text);
  return fixture;
}

inline std::vector<EDIDFixture> allEDIDFixtures() {
  std::vector<EDIDFixture> out;
  for (const auto& entry : std::filesystem::directory_iterator(edidFixtureFolder()))
    if (entry.path().extension() == ".txt") out.push_back(loadEDIDFixture(entry.path()));
  return out;
}

inline EDIDFixture edidFixture(const std::string& stem) { return loadEDIDFixture(edidFixtureFolder() / (stem + ".txt")); }

// The first capture group of the first match of `pattern` in the base block's part of the report.
inline std::optional<std::string> reported(const EDIDFixture& fixture, const std::string& pattern) {
  const auto baseEnd = fixture.text.find("Block 1,");
  const std::string base = fixture.text.substr(0, baseEnd);
  std::smatch match;
  if (!std::regex_search(base, match, std::regex(pattern))) return std::nullopt;
  return match[1].str();
}

}  // namespace tarnivox::testing
