#pragma once
// A desk for the brightness backends: a built-in panel (1), a monitor with small gamma tables of
// its own (2), a monitor that refuses tables (3), a virtual screen of the user's (4) and a
// monitor without gamma tables (5).

#include <string>

#include "System/Desk/DeskFile.hpp"

namespace tarnivox::testing {

inline constexpr const char* brightnessDeskText = R"({"displays": [
  {"id": 1, "vendor": 1552, "model": 41010, "builtIn": true, "main": true, "screenName": "Panel",
   "modes": [{"id": 1, "width": 1512, "height": 982}]},
  {"id": 2, "vendor": 4268, "model": 41251, "serial": 7, "origin": [1512, 0], "screenName": "Studio",
   "gamma": {"capacity": 3, "red": [0, 0.5, 1], "green": [0, 0.4, 0.8], "blue": [0.1, 0.5, 0.9]},
   "modes": [{"id": 2, "width": 1920, "height": 1080}]},
  {"id": 3, "vendor": 7789, "model": 23305, "serial": 1, "origin": [3432, 0], "screenName": "Office",
   "gamma": {"refuses": true}, "modes": [{"id": 3, "width": 1920, "height": 1080}]},
  {"id": 4, "vendor": 45917, "model": 22099, "serial": 9, "origin": [5352, 0], "screenName": "Virtual",
   "modes": [{"id": 4, "width": 1280, "height": 720}]},
  {"id": 5, "vendor": 1111, "model": 2222, "serial": 3, "origin": [6632, 0], "screenName": "Plain",
   "gamma": {"capacity": 0}, "modes": [{"id": 5, "width": 800, "height": 600}]}
]})";

inline Desk brightnessDesk() { return DeskFile::parse(brightnessDeskText, "/tmp"); }

}  // namespace tarnivox::testing
