/*
 * Stores the values that the window writes and the overlay shows, and emits a value's signal once
 * it is stored; a slot connected directly therefore runs before the setter returns and already
 * reads the new value.
 */
#include "Platform/PictureInPicture/PictureInPictureState.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

PictureInPictureState::PictureInPictureState(PictureInPictureSettings settings, Size pixelSize)
    : settings_(std::move(settings)), pixelSize_(pixelSize) {}

void PictureInPictureState::setSettings(const PictureInPictureSettings& settings) {
  // Settings are compared as a whole, so changing several options in one call gives a single
  // signal.
  assignIfChanged(settings_, settings, [&] { emit settingsChanged(); });
}
void PictureInPictureState::setControlsVisible(bool visible) {
  assignIfChanged(controlsVisible_, visible, [&] { emit controlsVisibleChanged(); });
}
void PictureInPictureState::setOverControls(bool over) {
  assignIfChanged(isOverControls_, over, [&] { emit overControlsChanged(); });
}
void PictureInPictureState::setCropping(bool cropping) {
  assignIfChanged(isCropping_, cropping, [&] { emit croppingChanged(); });
}
void PictureInPictureState::setCropSelection(const Rect& selection) {
  assignIfChanged(cropSelection_, selection, [&] { emit cropSelectionChanged(); });
}
void PictureInPictureState::setFullScreen(bool fullScreen) {
  assignIfChanged(isFullScreen_, fullScreen, [&] { emit fullScreenChanged(); });
}
void PictureInPictureState::setFailure(std::optional<std::string> failure) {
  assignIfChanged(failure_, std::move(failure), [&] { emit failureChanged(); });
}
void PictureInPictureState::setTargets(std::vector<Target> targets) {
  // Stored without a comparison, so an equal list signals too. The signal comes after the move, so
  // listeners that call targets() get the new list.
  targets_ = std::move(targets);
  emit targetsChanged();
}
void PictureInPictureState::setPixelSize(Size size) {
  assignIfChanged(pixelSize_, size, [&] { emit pixelSizeChanged(); });
}

}  // namespace tarnivox
