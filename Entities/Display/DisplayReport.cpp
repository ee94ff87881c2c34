/*
 * Builds a plain-text report on the displays: a short header, then one block per entry in the
 * order given. The helpers append finished lines to one shared vector, so the order of calls is
 * the order of the text, and text() joins them at the end. Facts that are absent leave out their
 * line, so a missing line means unknown rather than no.
 */
#include "Entities/Display/DisplayReport.hpp"

#include <charconv>
#include <sstream>

#include "Entities/Display/EDID.hpp"

namespace tarnivox::DisplayReport {
namespace {

// The multiplication sign, kept in one place. It is a string_view, hence the conversions to
// std::string wherever it is joined with +.
constexpr std::string_view kTimes = "\u00D7";

// Two decimals with a point, whatever the process locale.
std::string twoDecimals(double value) {
  char buffer[64];
  // Fixed notation keeps trailing zeros: 60 becomes "60.00" and 59.9506 becomes "59.95".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

// Gives for example "1920×1080 HiDPI (3840×2160 px) @ 60.00 Hz". The size comes first in points,
// and pixels are added only when they differ through HiDPI.
std::string describe(const DisplayMode& mode) {
  std::string out = std::to_string(mode.width) + std::string(kTimes) + std::to_string(mode.height);
  if (mode.isHiDPI())
    out += " HiDPI (" + std::to_string(mode.pixelWidth) + std::string(kTimes) + std::to_string(mode.pixelHeight) + " px)";
  // A rate of 0 means none was reported, so it is left out rather than printed as 0.00 Hz.
  if (mode.refreshRate > 0) out += " @ " + twoDecimals(mode.refreshRate) + " Hz";
  if (!mode.isUsableForDesktop) out += " (not for desktop)";
  return out;
}

void appendLinkLines(const DisplayLink& link, std::vector<std::string>& lines) {
  if (link.connector) lines.push_back("Connection: " + std::string(DisplayLink::connectorText(*link.connector)));
  // bandwidth() has a value only when the lane rate and count are both set, which is what allows
  // them to be dereferenced below. Four lanes at 5.4 Gbit/s print as "Link: 4 × 5.40 Gbps (HBR2) =
  // 17.28 Gbps".
  if (const auto bandwidth = link.bandwidth()) {
    std::string line = "Link: " + std::to_string(*link.laneCount) + " " + std::string(kTimes) + " " +
                       twoDecimals(*link.laneRate / 1e9) + " Gbps";
    if (const auto name = link.rateName()) line += " (" + *name + ")";
    lines.push_back(line + " = " + twoDecimals(*bandwidth / 1e9) + " Gbps");
  }
  // The outer test asks whether the state is known, the inner one whether it is on, so "off"
  // appears only when it was actually read.
  if (link.dsc) lines.push_back(std::string("DSC: ") + (*link.dsc ? "on" : "off"));
  if (const auto& mode = link.colorMode) {
    lines.push_back("Signal: " + mode->encodingName() + ", " + std::to_string(mode->bitDepth) + "-bit, " +
                    (mode->isFullRange() ? "full" : "limited") + " range" + (mode->isHDR() ? ", HDR" : ""));
  }
  if (const auto& t = link.timing) {
    lines.push_back("Timing: " + std::to_string(t->width) + std::string(kTimes) + std::to_string(t->height) +
                    " active, " + std::to_string(t->totalWidth) + std::string(kTimes) + std::to_string(t->totalHeight) +
                    " total, " + twoDecimals(t->refreshRate) + " Hz, " + twoDecimals(t->pixelClock() / 1e6) +
                    " MHz pixel clock");
  }
  // Missing when DSC is on, since stream() gives no figure then.
  if (const auto stream = link.stream()) lines.push_back("Stream: " + twoDecimals(*stream / 1e9) + " Gbps uncompressed");
  if (link.tiled) lines.push_back(std::string("Tiled: ") + (*link.tiled ? "yes" : "no"));
}

void appendInfoLines(const DisplayHardwareInfo& info, std::vector<std::string>& lines) {
  if (info.manufacturerID) {
    // A manufacturer ID without a known vendor name is printed alone.
    const auto vendor = EDID::vendorName(*info.manufacturerID);
    lines.push_back("Vendor: " + (vendor ? *vendor + " (" + *info.manufacturerID + ")" : *info.manufacturerID));
  }
  if (info.productName) lines.push_back("Model: " + *info.productName);
  if (info.serial) lines.push_back("Serial: " + *info.serial);
  // The week is shown only together with a year; a week alone prints nothing.
  if (info.year) {
    lines.push_back("Made: " + (info.week ? "week " + std::to_string(*info.week) + " of " + std::to_string(*info.year)
                                          : std::to_string(*info.year)));
  }
}

void appendEntry(const Entry& entry, std::vector<std::string>& lines) {
  const auto& display = entry.display;
  // An empty line separates the block from whatever came before it.
  lines.emplace_back();
  lines.push_back("== " + display.name() + " ==");
  lines.push_back("ID: " + std::to_string(display.id()));
  lines.push_back("Key: " + entry.hardwareKey);
  lines.push_back(std::string("Type: ") + (display.isBuiltIn() ? "built-in" : "external"));
  if (entry.info) appendInfoLines(*entry.info, lines);
  if (display.currentMode()) lines.push_back("Current mode: " + describe(*display.currentMode()));
  if (entry.link) appendLinkLines(*entry.link, lines);
  if (!entry.modes.empty()) {
    lines.push_back("Modes (" + std::to_string(entry.modes.size()) + "):");
    for (const auto& mode : entry.modes) {
      // Mode numbers are unique only within one display, so the match holds because both sides
      // belong to the same entry.
      const bool current = display.currentMode() && display.currentMode()->id == mode.id;
      lines.push_back("  " + describe(mode) + (current ? "  [current]" : ""));
    }
  }
  if (entry.info && entry.info->edidBytes) {
    lines.push_back("EDID:");
    // The hex text is split into lines so that each can be indented like the modes above; empty
    // lines are dropped.
    std::istringstream hex(EDID::hex(*entry.info->edidBytes));
    for (std::string line; std::getline(hex, line);)
      if (!line.empty()) lines.push_back("  " + line);
  }
}

}  // namespace

std::string text(const std::vector<Entry>& entries, std::string_view app, std::string_view systemName,
                 std::string_view systemVersion) {
  std::vector<std::string> lines;
  lines.push_back("Tarnivox " + std::string(app));
  lines.push_back(std::string(systemName) + " " + std::string(systemVersion));
  lines.push_back("Displays: " + std::to_string(entries.size()));
  for (const auto& entry : entries) appendEntry(entry, lines);
  std::string out;
  // Each line ends in a newline, the last one included.
  for (const auto& line : lines) out += line + "\n";
  return out;
}

}  // namespace tarnivox::DisplayReport
