#pragma once
// The sound facility of the simulated desk, as far as the application asks it: the default
// output device, its transport and its name. Functions answer with a status (0 on success) and
// fill their out-parameters, as the system's property calls do. The whole facility can be
// missing from a desk ("CoreAudio" in the desk's "missing" list).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnivox {

class DeskState;

// Transport kinds of an audio device: four-character codes.
namespace AudioTransport {
constexpr std::uint32_t code(const char (&text)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}
inline constexpr std::uint32_t builtIn = code("bltn");
inline constexpr std::uint32_t hdmi = code("hdmi");
inline constexpr std::uint32_t displayPort = code("dprt");
inline constexpr std::uint32_t usb = code("usb ");
inline constexpr std::uint32_t bluetooth = code("blue");
inline constexpr std::uint32_t airPlay = code("airp");
}  // namespace AudioTransport

class AudioHardware {
 public:
  using DeviceID = std::uint32_t;
  static constexpr std::string_view frameworkName = "CoreAudio";
  static constexpr DeviceID unknownDevice = 0;
  static constexpr std::int32_t noError = 0;
  static constexpr std::int32_t badDevice = 0x21646576;  // '!dev'
  static constexpr std::int32_t unknownProperty = 0x77686f3f;  // 'who?'

  // Nothing when the desk lacks the facility.
  static std::optional<AudioHardware> open(const DeskState& desk);

  // The default output device, or unknownDevice when there is none.
  std::int32_t defaultOutputDevice(DeviceID& device) const;
  std::int32_t transportType(DeviceID device, std::uint32_t& transport) const;
  std::int32_t name(DeviceID device, std::string& name) const;

 private:
  explicit AudioHardware(const DeskState& desk) : desk_(&desk) {}
  const DeskState* desk_;
};

}  // namespace tarnivox
