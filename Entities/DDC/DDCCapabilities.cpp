#include "Entities/DDC/DDCCapabilities.hpp"

#include <algorithm>
#include <cctype>

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

bool isTagChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isHexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// Index of the ")" that closes the "(" at `open`, or text.size() when the text ends first.
std::size_t matchingClose(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return text.size();
}

// A run of one or two hex digits is one byte; a longer run is read as pairs from its start,
// a leftover last digit ignored.
void appendRunBytes(std::string_view run, std::vector<std::uint8_t>& out) {
  if (run.size() <= 2) {
    int value = 0;
    for (const char c : run) value = value * 16 + hexDigit(c);
    if (!run.empty()) out.push_back(static_cast<std::uint8_t>(value));
    return;
  }
  for (std::size_t i = 0; i + 1 < run.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(hexDigit(run[i]) * 16 + hexDigit(run[i + 1])));
}

// Every hex run in `text`, split into bytes; all other characters are separators.
std::vector<std::uint8_t> hexBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isHexChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isHexChar(text[end])) ++end;
    appendRunBytes(text.substr(i, end - i), out);
    i = end;
  }
  return out;
}

// Tagged groups, by lower-cased tag. A bare group (no tag right before its "(") is scanned
// for groups of its own; stepping into it instead of recursing gives the same result,
// because its contents are balanced up to its ")" (or run to the end of the text).
std::map<std::string, std::string> taggedGroups(std::string_view text) {
  std::map<std::string, std::string> groups;
  std::size_t tagStart = 0;
  std::size_t tagLength = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isTagChar(c)) {
      if (tagLength == 0) tagStart = i;
      ++tagLength;
      ++i;
      continue;
    }
    if (c != '(' || tagLength == 0) {
      tagLength = 0;
      ++i;
      continue;
    }
    const std::size_t close = matchingClose(text, i);
    std::string tag(text.substr(tagStart, tagLength));
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const auto content = text.substr(i + 1, close - (i + 1));
    if (const auto found = groups.find(tag); found == groups.end()) {
      groups.emplace(std::move(tag), std::string(content));
    } else if (tag == "vcp") {
      found->second.append(" ").append(content);
    }
    tagLength = 0;
    i = close + 1;
  }
  return groups;
}

std::map<std::uint8_t, std::vector<std::uint8_t>> parseVCP(std::string_view text) {
  std::map<std::uint8_t, std::vector<std::uint8_t>> vcp;
  std::optional<std::uint8_t> pending;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isHexChar(c)) {
      std::size_t end = i;
      while (end < text.size() && isHexChar(text[end])) ++end;
      std::vector<std::uint8_t> codes;
      appendRunBytes(text.substr(i, end - i), codes);
      for (const auto code : codes) vcp.try_emplace(code);
      pending = codes.empty() ? std::nullopt : std::optional(codes.back());
      i = end;
    } else if (c == '(') {
      const std::size_t close = matchingClose(text, i);
      if (pending) {
        auto& values = vcp[*pending];
        for (const auto value : hexBytes(text.substr(i + 1, close - (i + 1))))
          if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
      }
      pending.reset();
      i = close + 1;
    } else {
      ++i;
    }
  }
  return vcp;
}

std::optional<std::string> cleanModel(std::string_view raw) {
  std::string text = unicode::repairedUTF8(raw);
  std::erase_if(text, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<DDCCapabilities> DDCCapabilities::parse(std::string_view text) {
  const auto groups = taggedGroups(text);
  const auto vcpGroup = groups.find("vcp");
  if (vcpGroup == groups.end()) return std::nullopt;
  DDCCapabilities result;
  if (const auto model = groups.find("model"); model != groups.end()) result.model = cleanModel(model->second);
  result.vcp = parseVCP(vcpGroup->second);
  return result;
}

bool DDCCapabilities::supports(VCPCode code) const { return vcp.contains(rawValue(code)); }

std::vector<std::uint8_t> DDCCapabilities::values(VCPCode code) const {
  const auto found = vcp.find(rawValue(code));
  return found == vcp.end() ? std::vector<std::uint8_t>{} : found->second;
}

}  // namespace tarnivox
