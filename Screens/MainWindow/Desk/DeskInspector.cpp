/*
 * Builds the side panel for one display: its position and size, rotation, main switch, mirroring,
 * resolution, contrast and protection. The constructor lays the rows out from top to bottom out of
 * a placement taken once, and user actions go straight to the models. After that the panel itself
 * follows only the arrangement's last error; the readings taken from the placement stay as built.
 * Models that are optional come from the parent's environment, so their controls appear only when
 * a parent is given and supplies them. Separators are empty widgets in the column whose lines are
 * drawn when the panel paints.
 */
#include "Screens/MainWindow/Desk/DeskInspector.hpp"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Features/AdjustDDC/ContrastSlider.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/ProtectConfiguration/ProtectionToggles.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/RotateDisplay/RotationPicker.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Screens/MainWindow/Desk/DeskContent.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

QLabel* valueLabel(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = Panel::systemFont(12);
  font.setStyleHint(QFont::Monospace);
  label->setFont(font);
  return label;
}

PanelChip* menuChip(const QString& text) {
  auto* chip = new PanelChip(text);
  chip->setTrailing(QString(), {QStringLiteral("chevron.up.chevron.down")});
  usePointingHandWhileEnabled(*chip);
  return chip;
}

// A title and its value side by side while both fit on the row, else the value under its title;
// decided again whenever either's size changes (a value's text, a font), never from the sizes
// they had when the row was made.
class InspectorRow : public QWidget {
 public:
  // `room` is the width the row may use, passed in because the row has no real width yet when it
  // is first arranged.
  InspectorRow(QLabel* caption, QWidget* value, int room)
      : caption_(caption), value_(value), room_(room), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    setMinimumHeight(static_cast<int>(Panel::inspectorRowHeight));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    layout_->addWidget(caption);
    layout_->addStretch(1);
    layout_->addWidget(value);
    arrange();
  }

 protected:
  // A child whose size hint changes makes its parent receive a LayoutRequest, so a new value text
  // arrives here. The direction is settled before the base class handles the event.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish ||
        event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      arrange();
    return QWidget::event(event);
  }

 private:
  void arrange() {
    // With a caption of 60 and a value of 150 the row needs 60 + 8 + 150 = 218: it stays on one
    // line in a room of 218 and stacks in 217.
    const bool fits = caption_->sizeHint().width() + minimumGap + value_->sizeHint().width() <= room_;
    layout_->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  }

  static constexpr int minimumGap = 8;
  QLabel* caption_;
  QWidget* value_;
  int room_;
  QBoxLayout* layout_;
};

}  // namespace

// The three models are used by the handlers long after construction, so they must outlive the
// inspector. The column layout has to be created before the first addRow or addRule, since both
// add to it.
DeskInspector::DeskInspector(ArrangementModel& arrangement, DisplayPlacement placement, DisplayListModel& displayList,
                             DisplayModesModel& modes, QWidget* parent)
    : QWidget(parent), arrangement_(arrangement), placement_(std::move(placement)), displayList_(displayList), modes_(modes) {
  setFixedWidth(panelWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(8);

  auto* name = new QLabel(QString::fromStdString(placement_.name));
  name->setFont(Panel::nameFont());
  name->setWordWrap(true);
  column->addWidget(name);

  addRow(QStringLiteral("Начало"), valueLabel(DeskContent::originText(placement_.frame)));
  addRow(QStringLiteral("Размер"), valueLabel(DeskContent::sizeText(placement_)));
  // Without a parent there is no environment to search; the rotation is then plain text, as it is
  // for a display that does not support rotating.
  auto* rotation = parent ? environmentModel<RotationModel>(parent) : nullptr;
  if (rotation && rotation->isSupported(placement_.id)) {
    auto* caption = new QLabel(QStringLiteral("Поворот"));
    Panel::styleAsCaption(*caption);
    column->addWidget(caption);
    // The keep-or-revert question stacked: the column is too narrow for it in one row.
    column->addWidget(new RotationPicker(placement_.id, rotation, nullptr, ConfirmChange::Shape::stacked));
  } else {
    addRow(QStringLiteral("Поворот"), valueLabel(DeskContent::rotationText(placement_.rotation)));
  }
  addRule();

  mainSwitch_ = new PanelSwitch(QStringLiteral("Основной экран"));
  mainSwitch_->setCheckable(true);
  // Set before the handler is connected, so showing the initial state does not ask the arrangement
  // to make this display main.
  mainSwitch_->setChecked(placement_.isMain);
  connect(mainSwitch_, &PanelSwitch::toggled, this, [this](bool on) {
    if (on) {
      arrangement_.makeMain(placement_.id);
      return;
    }
    // A display stops being main only when another one is made main.
    const QSignalBlocker blocker(mainSwitch_);
    // Puts the switch back on with its signals blocked; otherwise this would emit toggled(true)
    // and call makeMain for a display that was only clicked off.
    mainSwitch_->setChecked(true);
  });
  addRow(QStringLiteral("Основной"), mainSwitch_);

  const auto& all = arrangement_.placements();
  const auto candidates = DeskContent::mirrorCandidates(all, placement_);
  mirrorChip_ = menuChip(DeskContent::mirrorLabel(arrangement_, placement_));
  mirrorMenu_ = new QMenu(this);
  for (const auto& candidate : candidates) {
    // The id is copied because `candidates` is gone by the time the menu is used.
    const DisplayID master = candidate.id;
    connect(mirrorMenu_->addAction(literalTitle(candidate.name)), &QAction::triggered, this,
            [this, master] { arrangement_.mirror(placement_.id, master); });
  }
  if (placement_.mirrors()) {
    mirrorMenu_->addSeparator();
    connect(mirrorMenu_->addAction(QStringLiteral("Не повторять")), &QAction::triggered, this,
            [this] { arrangement_.stopMirroring(placement_.id); });
  }
  // A display that others mirror has no candidates, so its chip is disabled and the split button
  // below is the way out of the set.
  mirrorChip_->setEnabled(!candidates.empty());
  mirrorChip_->setToolTip(arrangement_.canMirror() ? QString() : DeskContent::needsTwoDisplays);
  // The popup position is in global coordinates: the chip's lower left corner, so the menu opens
  // right under it.
  connect(mirrorChip_, &PanelChip::clicked, this,
          [this] { mirrorMenu_->popup(mirrorChip_->mapToGlobal(QPoint(0, mirrorChip_->height()))); });
  addRow(QStringLiteral("Зеркало"), mirrorChip_);

  // Shown on either side of a mirror set, for the display that mirrors and for the one being
  // mirrored; the click passes this display's own id in both cases.
  if (placement_.mirrors() || DeskContent::isMirrored(all, placement_.id)) {
    splitButton_ = new PanelChip(QStringLiteral("Разъединить"), PanelChip::Kind::selected);
    splitButton_->setSymbol(QStringLiteral("rectangle.on.rectangle.slash"));
    splitButton_->setToolTip(QStringLiteral("Каждый экран снова показывает своё"));
    splitButton_->setMinimumHeight(28);
    splitButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    usePointingHandWhileEnabled(*splitButton_);
    connect(splitButton_, &PanelChip::clicked, this, [this] { arrangement_.stopMirroring(placement_.id); });
    column->addWidget(splitButton_);
  }

  buildResolution(placement_.id);

  auto* ddc = parent ? environmentModel<DDCControlsModel>(parent) : nullptr;
  if (ddc) {
    const auto entry = ddc->controls().find(placement_.id);
    // A display can be missing from the controls or be listed without contrast; either way it gets
    // no row.
    if (entry != ddc->controls().end() && entry->second.contrast)
      addRow(QStringLiteral("Контраст"), new ContrastSlider(placement_.id, ddc));
  }

  errorLabel_ = new QLabel;
  errorLabel_->setFont(Panel::captionFont());
  errorLabel_->setWordWrap(true);
  QPalette red = errorLabel_->palette();
  red.setColor(QPalette::WindowText, Panel::red());
  errorLabel_->setPalette(red);
  column->addWidget(errorLabel_);
  connect(&arrangement_, &ArrangementModel::lastErrorChanged, this, [this] { reflectError(); });
  // The signal reports only later changes, so an error that is already set is shown by this first
  // call.
  reflectError();

  // The protection group under a rule of its own, where the window offers protection.
  auto* protection = parent ? environmentModel<ProtectionModel>(parent) : nullptr;
  // Ends the constructor early, so anything added after this point would be missing wherever there
  // is no protection model.
  if (!protection) return;
  auto* anchors = environmentModel<LayoutAnchorModel>(parent);
  addRule();
  column->addWidget(new ProtectionToggles(protection, anchors, placement_.id));
}

// Adds the resolution row, or nothing at all when neither a backing display nor a listed one is
// found for `id`; the chip and menu are not created in that case.
void DeskInspector::buildResolution(DisplayID id) {
  // With HiDPI on, the modes are those of the backing the display mirrors.
  auto* hiDPI = parentWidget() ? environmentModel<HiDPIModel>(parentWidget()) : nullptr;
  // Looks the display up afresh on each call and returns a copy. Every menu action keeps its own
  // copy of this function, so a click acts on the display as it is then, not as it was when the
  // menu was built.
  const auto modesDisplay = [this, hiDPI, id]() -> std::optional<Display> {
    if (hiDPI)
      if (auto backing = hiDPI->backingDisplay(id)) return backing;
    const auto& list = displayList_.displays();
    const auto shown = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.id() == id; });
    if (shown == list.end()) return std::nullopt;
    return *shown;
  };
  const auto display = modesDisplay();
  if (!display) return;
  const DisplayID modesID = display->id();
  // The menu lists the display's current modes.
  modes_.refresh(modesID);
  // Taken after the refresh, and used only while the menu is being built. The actions keep group
  // ids instead of references, because the model's list may have changed before a click.
  const auto& groups = modes_.groups(modesID);
  const auto* current = DeskContent::currentGroup(groups, display->currentMode());
  resolutionChip_ = menuChip(current ? DeskContent::groupLabel(*current) : DeskContent::noGroup);
  resolutionMenu_ = new QMenu(this);
  const std::string currentID = current ? current->id() : std::string();
  for (const auto& group : groups) {
    const std::string groupID = group.id();
    auto* action = resolutionMenu_->addAction(DeskContent::groupTitle(group));
    action->setData(QString::fromStdString(groupID));
    connect(action, &QAction::triggered, this, [this, modesDisplay, groupID, currentID] {
      // Picking the group that was current when the menu was built does nothing.
      if (groupID == currentID) return;
      const auto shown = modesDisplay();
      if (!shown) return;
      // Finds the group again by its id in the model's present list; if it is no longer there, the
      // click has no effect.
      for (const auto& g : modes_.groups(shown->id()))
        if (g.id() == groupID) {
          modes_.select(g, *shown);
          return;
        }
    });
  }
  resolutionChip_->setEnabled(!groups.empty());
  connect(resolutionChip_, &PanelChip::clicked, this,
          [this] { resolutionMenu_->popup(resolutionChip_->mapToGlobal(QPoint(0, resolutionChip_->height()))); });
  addRow(QStringLiteral("Разрешение"), resolutionChip_);
}

void DeskInspector::reflectError() {
  const auto& error = arrangement_.lastError();
  errorLabel_->setText(error ? QString::fromStdString(*error) : QString());
  // A hidden label takes no space in the column, so the panel leaves no gap while there is no
  // error.
  errorLabel_->setVisible(error.has_value());
}

void DeskInspector::addRow(const QString& title, QWidget* value) {
  auto* caption = new QLabel(title);
  Panel::styleAsCaption(*caption);
  // The room is the panel's fixed width less the padding on both sides, which is what the column
  // leaves for a row.
  static_cast<QVBoxLayout*>(this->layout())->addWidget(new InspectorRow(caption, value, panelWidth - 2 * padding));
  // Keeps the title with the value widget for lookup by hasRow and rowValue; the widget itself
  // belongs to the row.
  rows_.emplace_back(title, value);
}

void DeskInspector::addRule() {
  auto* rule = new QWidget;
  rule->setFixedHeight(9);
  rules_.push_back(rule);
  static_cast<QVBoxLayout*>(layout())->addWidget(rule);
}

bool DeskInspector::hasRow(const QString& title) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) { return row.first == title; });
}

// Matches the exact title. The result is empty both for an unknown title and for a value that is
// neither a label nor a chip, so hasRow is needed to tell them apart.
QString DeskInspector::rowValue(const QString& title) const {
  for (const auto& [name, value] : rows_)
    if (name == title) {
      if (auto* label = qobject_cast<QLabel*>(value)) return label->text();
      if (auto* chip = qobject_cast<PanelChip*>(value)) return chip->text();
    }
  return {};
}

void DeskInspector::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath glass;
  // Inset by half a unit so that the outline, 1 wide and centred on the path, stays inside the
  // widget instead of being cut at its edges.
  glass.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
  painter.fillPath(glass, Panel::withOpacity(palette().color(QPalette::Base), 0.82));
  painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette()), 0.12), 1));
  painter.drawPath(glass);
  // The rules between the groups of rows.
  for (const auto* child : rules_) {
    // The geometry is already in the panel's coordinates because the rules are its direct
    // children, so it needs no mapping.
    const QRectF line(child->geometry().left(), child->geometry().center().y(), child->width(), 1);
    painter.fillRect(line, Panel::withOpacity(Panel::primary(palette()), 0.12));
  }
}

}  // namespace tarnivox
