#pragma once
// Volume, mute and contrast of every external monitor that answers DDC/CI. It reads them per
// display, publishes them together, writes the user's changes one write at a time per display
// and control (always the newest value), hides a monitor after repeated failed writes until the
// next refresh, and steps the volume of the monitor that plays the system's sound.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "Entities/Audio/VolumeKeyPress.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/DDC/VCPCode.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Entities/Services/Display/DDCService.hpp"
#include "Features/AdjustDDC/DDCLevel.hpp"

namespace tarnivox {

class DDCControlsModel : public QObject {
  Q_OBJECT

 public:
  // What one monitor offers; an absent field is a function the monitor did not report.
  struct Controls {
    std::optional<float> volume;  // 0…1 (VCP 0x62)
    std::optional<bool> isMuted;  // VCP 0x8D reads 1
    std::optional<float> contrast;  // 0…1 (VCP 0x12)
    friend bool operator==(const Controls&, const Controls&) = default;
  };
  using ControlsMap = std::map<DisplayID, Controls>;

  // `audioOutput` may be null: the volume keys are then never handled.
  DDCControlsModel(DDCService& service, const AudioOutputSource* audioOutput, QObject* parent = nullptr);

  // The monitors with at least one of the three functions.
  const ControlsMap& controls() const { return controls_; }

  // Told (display, volume, muted) after every volume or mute change made through the model.
  std::function<void(DisplayID, float, bool)> onVolumeChange;

  // Reads every controllable display; a newer refresh makes an older one publish nothing.
  QCoro::Task<void> refresh();

  // The setters update `controls` at once and write in the background. A display or function
  // that is not in `controls` is left alone.
  void setVolume(float level, DisplayID display);
  void setMuted(bool muted, DisplayID display);
  void setContrast(float level, DisplayID display);
  // One step on the grid of 16 (fine: 64); false when the display has no volume.
  bool stepVolume(DisplayID display, bool up, bool fine);
  // False when the display has no mute state.
  bool toggleMute(DisplayID display);
  // True when the press was handled (the system then does not see it).
  bool handleVolumeKey(VolumeKeyPress press, const std::vector<Display>& displays);

 signals:
  void controlsChanged();

 private:
  using Key = DDCLevel::Key;

  void setControls(ControlsMap controls);
  void send(VCPCode code, std::uint16_t value, DisplayID display);
  QCoro::Task<void> drain(Key key);
  void fail(DisplayID display);
  std::uint16_t raw(float level, VCPCode code, DisplayID display) const;
  QCoro::Task<std::optional<VCPValue>> readControl(VCPCode code, DisplayID display);

  ControlsMap controls_;
  DDCService& service_;
  const AudioOutputSource* audioOutput_;
  DDCLevel::Maxima maxima_;
  std::map<Key, std::uint16_t> pending_;
  std::set<Key> drains_;  // the keys whose write task is running
  std::map<DisplayID, int> failures_;
  int generation_ = 0;
  Logger logger_{"DDC"};
};

}  // namespace tarnivox
