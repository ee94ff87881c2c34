#pragma once
#include <functional>

#include "Entities/Audio/VolumeKeyPress.hpp"
#include "Entities/HUD/BrightnessKeyPress.hpp"

namespace tarnivox {

// The brightness and volume keys. Handlers run on the main thread and return true when they
// handled the key (its press and release then go no further).
class MediaKeySource {
 public:
  using BrightnessHandler = std::function<bool(const BrightnessKeyPress&)>;
  using VolumeHandler = std::function<bool(const VolumeKeyPress&)>;

  virtual ~MediaKeySource() = default;

  virtual bool isTrusted() const = 0;
  virtual void requestTrust() = 0;
  // Whether the system shows a brightness and volume window of its own for the keys it keeps:
  // only then is leaving the keys to the system a choice of HUD.
  virtual bool showsSystemHUD() const = 0;
  // Replaces the brightness handler and (re)installs the key tap; false when it was refused.
  virtual bool start(BrightnessHandler handler) = 0;
  VolumeHandler volumeHandler;
  virtual void stop() = 0;
};

}  // namespace tarnivox
