/*
 * Turns one panel widget kind into its view, once, in the constructor. A switch picks the view and
 * hands it the models found through the parents, the shared inputs and a callback that leads to a
 * section of the main window. Presets, colour tiles, the desk map and the studio need a model or
 * the opener; where that is absent the block stays an empty widget with a null content.
 */
#include "Screens/ControlPanel/PanelBlock.hpp"

#include <QVBoxLayout>

#include "Shared/Controls/ViewEnvironment.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/SystemColor/SystemColorTile.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensSection.hpp"
#include "Screens/ControlPanel/DisplayStack.hpp"
#include "Widgets/DisplayMap/DeskMiniMap.hpp"

namespace tarnivox {

PanelBlock::PanelBlock(PanelWidget widget, const Inputs& inputs, QWidget* parent) : QWidget(parent), widget_(widget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(displaysSpacing);
  // Makes a callback for one section. It holds its own copy of openSection, because the caller's
  // Inputs is only a reference and may be gone when a control is pressed. An unset function makes
  // the press do nothing.
  const auto open = [openSection = inputs.openSection](MainSection section) {
    return [openSection, section] {
      if (openSection) openSection(section);
    };
  };
  switch (widget) {
    case PanelWidget::presets:
      if (auto* presets = environmentModel<PresetsModel>(this))
        content_ = new PresetMenu(*presets, open(MainSection::rules), this);
      break;
    case PanelWidget::displays:
      content_ = new DisplayStack(inputs.displayList, inputs.brightness, inputs.modes, this);
      layout->addWidget(content_);
      layout->addWidget(new DisconnectedDisplaysList(environmentModel<ConnectionModel>(this), this));
      // Returns past the shared addWidget at the end, since both views are already in the layout.
      // Only the card stack counts as the content; the list of disconnected displays is laid out
      // below it.
      return;
    case PanelWidget::nightShift:
    case PanelWidget::trueTone:
    case PanelWidget::grayscale:
      if (auto* systemColor = environmentModel<SystemColorModel>(this))
        content_ = new SystemColorTile(widget, *systemColor, this);
      break;
    case PanelWidget::virtualScreens: {
      // Each screen's row carries the control of its picture-in-picture window.
      auto* pictures = environmentModel<PictureInPictureModel>(this);
      // Captures the two pointers by value, as the section may call this after the constructor has
      // ended. Without the model a row gets no accessory.
      auto accessory = [pictures, opener = inputs.opener](DisplayID display) -> QWidget* {
        return pictures ? new PictureInPictureButton(display, pictures, opener) : nullptr;
      };
      content_ = new VirtualScreensSection(environmentModel<VirtualScreensModel>(this), inputs.defaults,
                                           VirtualScreensSection::Style::panel, open(MainSection::virtualScreens),
                                           accessory, this);
      break;
    }
    case PanelWidget::desk:
      // The map only while there is an arrangement to show.
      if (auto* arrangement = environmentModel<ArrangementModel>(this)) {
        content_ = new DeskMiniMap(*arrangement, environmentModel<MainWindowRouter>(this), inputs.openWindow, this);
        const auto reflect = [this, arrangement] { content_->setVisible(!arrangement->placements().empty()); };
        // The map is the context object, so the connection ends with it and the lambda can't reach
        // a deleted content_.
        connect(arrangement, &ArrangementModel::placementsChanged, content_, reflect);
        // The signal reports later changes only, so the first visibility is set by hand, after
        // content_ has been assigned.
        reflect();
      }
      break;
    case PanelWidget::studio:
      if (inputs.opener)
        content_ = new StudioSection(environmentModel<StudioModel>(this), *inputs.opener, open(MainSection::studio), this);
      break;
  }
  // Reached with null when a model or the opener was absent; the layout then stays empty.
  if (content_) layout->addWidget(content_);
}

}  // namespace tarnivox
