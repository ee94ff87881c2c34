#pragma once
// The monitor the default-resolution tests override: its hardware key and its override file's path.

namespace tarnivox::default_resolution_test {

inline constexpr char kKey[] = "4660-22136-7";
inline constexpr char kPath[] = "DisplayVendorID-1234/DisplayProductID-5678";

}  // namespace tarnivox::default_resolution_test
