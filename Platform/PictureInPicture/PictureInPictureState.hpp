#pragma once
// The observable state of one picture-in-picture window: its options, what its overlay shows
// (controls, crop editor, failure notice, full-screen targets) and the one entry through which
// the overlay, the badge and the keys ask for changes (`perform`). It holds no logic: the
// window carries out every command and writes the results back. Main thread only; each setter
// signals only a real change (`targets` on every assignment).

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/PictureInPicture/PictureInPictureSettings.hpp"

namespace tarnivox {

class PictureInPictureState : public QObject {
  Q_OBJECT

 public:
  struct Command {
    enum class Kind {
      fullScreen, opacity, flipHorizontally, flipVertically, rotate, startCrop, applyCrop, cancelCrop, resetCrop,
      exitFullScreen, toggleFloating, togglePassesClicks,
    };
    Kind kind = Kind::rotate;
    DisplayID display = 0;  // fullScreen
    double value = 0;       // opacity

    static Command fullScreen(DisplayID display) { return {Kind::fullScreen, display, 0}; }
    static Command opacity(double value) { return {Kind::opacity, 0, value}; }
    static Command plain(Kind kind) { return {kind, 0, 0}; }
    friend bool operator==(const Command&, const Command&) = default;
  };

  struct Target {
    DisplayID id = 0;
    std::string name;
    friend bool operator==(const Target&, const Target&) = default;
  };

  PictureInPictureState(PictureInPictureSettings settings, Size pixelSize);

  const PictureInPictureSettings& settings() const { return settings_; }
  void setSettings(const PictureInPictureSettings& settings);
  bool controlsVisible() const { return controlsVisible_; }
  void setControlsVisible(bool visible);
  bool isOverControls() const { return isOverControls_; }
  void setOverControls(bool over);
  bool isCropping() const { return isCropping_; }
  void setCropping(bool cropping);
  const Rect& cropSelection() const { return cropSelection_; }
  void setCropSelection(const Rect& selection);
  bool isFullScreen() const { return isFullScreen_; }
  void setFullScreen(bool fullScreen);
  const std::optional<std::string>& failure() const { return failure_; }
  void setFailure(std::optional<std::string> failure);
  const std::vector<Target>& targets() const { return targets_; }
  void setTargets(std::vector<Target> targets);
  Size pixelSize() const { return pixelSize_; }
  void setPixelSize(Size size);

  // The command entry; does nothing until the window sets it.
  std::function<void(const Command&)> perform = [](const Command&) {};

 signals:
  void settingsChanged();
  void controlsVisibleChanged();
  void overControlsChanged();
  void croppingChanged();
  void cropSelectionChanged();
  void fullScreenChanged();
  void failureChanged();
  void targetsChanged();
  void pixelSizeChanged();

 private:
  PictureInPictureSettings settings_;
  bool controlsVisible_ = false;
  bool isOverControls_ = false;
  bool isCropping_ = false;
  Rect cropSelection_{0, 0, 1, 1};
  bool isFullScreen_ = false;
  std::optional<std::string> failure_;
  std::vector<Target> targets_;
  Size pixelSize_;
};

}  // namespace tarnivox
