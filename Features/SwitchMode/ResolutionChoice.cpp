/*
 * Answers the pickers' questions about one resolution group on one display and builds the context
 * menu they share. The answers are worked out afresh at each call from the copies the choice holds
 * and from the model's present pins and custom resolutions. Without a model the choice still knows
 * its size, tooltip and whether it is current, but it counts as unpinned, selecting does nothing
 * and the menu stays empty.
 */
#include "Features/SwitchMode/ResolutionChoice.hpp"

#include <algorithm>

#include <QMenu>

#include "Features/SwitchMode/DisplayModesModel.hpp"

namespace tarnivox {

QString sizeText(std::int64_t width, std::int64_t height) {
  return QString::number(width) + QChar(0x00D7) + QString::number(height);
}

bool isCurrentGroup(const ResolutionGroup& group, const Display& display) {
  return display.currentMode() && group.contains(*display.currentMode());
}

// False as well while the native size is unknown, since the optional is tested before it is read.
bool ResolutionChoice::isNative() const {
  return !group.isHiDPI && native && group.width == native->width && group.height == native->height;
}

bool ResolutionChoice::isPinned() const { return model && model->pinnedIDs(display.id()).contains(group.id()); }

// Matches on width, height and the HiDPI flag together, so a plain custom resolution is not taken
// for a HiDPI group of the same size. The first match is returned as a copy, because the list it
// lies in may end with this call.
std::optional<CustomResolution> ResolutionChoice::custom() const {
  if (!model || !model->customResolutions) return std::nullopt;
  const auto all = model->customResolutions(display.id());
  const auto it = std::find_if(all.begin(), all.end(), [&](const CustomResolution& custom) {
    return custom.width == group.width && custom.height == group.height && custom.hiDPI == group.isHiDPI;
  });
  if (it == all.end()) return std::nullopt;
  return *it;
}

QString ResolutionChoice::help() const {
  if (isNative()) return QString::fromUtf8(nativeHelp);
  // A group without modes falls back to its own size, as front() on an empty vector is undefined.
  if (group.modes.empty()) return sizeText(group.width, group.height);
  return sizeText(group.modes.front().pixelWidth, group.modes.front().pixelHeight);
}

void ResolutionChoice::select() const {
  if (model) model->select(group, display);
}

void fillResolutionMenu(QMenu& menu, const ResolutionChoice& choice) {
  if (!choice.model) return;
  DisplayModesModel* model = choice.model;
  // The actions fire after this function has returned, so they hold copies of the group and the
  // display id. The model is held by pointer and must outlive the menu.
  const auto group = choice.group;
  const auto display = choice.display.id();
  const QString pinText = choice.isPinned() ? QStringLiteral("Убрать из избранного") : QStringLiteral("В избранное");
  QObject::connect(menu.addAction(pinText), &QAction::triggered, &menu,
                   [model, group, display] { model->togglePin(group, display); });
  const auto custom = choice.custom();
  if (!choice.isCurrent() && custom && model->removeCustomResolution) {
    QObject::connect(menu.addAction(QStringLiteral("Удалить разрешение")), &QAction::triggered, &menu,
                     [model, custom = *custom, display] {
                       if (model->removeCustomResolution) model->removeCustomResolution(custom, display);
                     });
  }
}

void showResolutionMenu(const ResolutionChoice& choice, QWidget& owner, const QPoint& globalPosition) {
  auto* menu = new QMenu(&owner);
  // popup() returns at once, so the menu deletes itself when it closes. An empty menu is never
  // shown and so never closes, which is why it is deleted by hand below.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  fillResolutionMenu(*menu, choice);
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(globalPosition);
}

}  // namespace tarnivox
