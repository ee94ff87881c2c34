#pragma once
// The pace every capture stream of a display server keeps: how often frames may come when the
// configuration sets no minimum interval, how often an unchanged screen is told as an idle frame
// (without asking the server anything), and how many frames its pool holds: one shown, the
// frames on their way and one to write, more only while every one is held.

#include <chrono>
#include <cstddef>

namespace tarnivox::capturePacing {

constexpr auto defaultInterval = std::chrono::microseconds(16'667);
constexpr auto idleInterval = std::chrono::milliseconds(250);
constexpr std::size_t poolSize = 4;
constexpr std::size_t poolLimit = 8;

}  // namespace tarnivox::capturePacing
