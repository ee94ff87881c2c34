#pragma once
// The desk's key tap over a desk of mirrored displays: display 1 is main, 2 built in, 5 is
// mirrored by 9 and 7. `post` presses a media key with the pointer on display 5.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox::testing {

class KeyTapDesk : public ::testing::Test {
 protected:
  KeyTapDesk() : desk(DeskFile::parse(R"({"placement": "verbatim", "displays": [
      {"id": 1, "main": true, "modes": [{"id": 1, "width": 1000, "height": 800}]},
      {"id": 2, "builtIn": true, "origin": [1000, 0], "modes": [{"id": 1, "width": 1000, "height": 800}]},
      {"id": 5, "origin": [2000, 0], "modes": [{"id": 1, "width": 1000, "height": 800}]},
      {"id": 9, "origin": [2000, 0], "mirrorOf": 5, "modes": [{"id": 1, "width": 1000, "height": 800}]},
      {"id": 7, "origin": [2000, 0], "mirrorOf": 5, "modes": [{"id": 1, "width": 1000, "height": 800}]}]})",
                                      dir.path("desk").toStdString())) {}

  // Starts the tap with a handler that records each press and answers `takes`.
  bool startTaking(bool takes = true) {
    return tap.start([this, takes](const BrightnessKeyPress& press) {
      presses.push_back(press);
      return takes;
    });
  }
  // A media key; true when it reached the system.
  bool post(std::int64_t data1, std::uint64_t flags = 0, Point at = {2500, 100}) {
    return keyboard.postSystemDefined(MediaKeyTap::auxiliaryControlButtons, data1, flags, at);
  }

  TempDir dir;
  DeskState desk;
  DeskKeyboard keyboard{desk};
  MediaKeyTap tap{keyboard};
  std::vector<BrightnessKeyPress> presses;
};

}  // namespace tarnivox::testing
