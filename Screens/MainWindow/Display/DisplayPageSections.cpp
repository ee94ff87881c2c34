// The display page's resolution, layout and information sections.
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/DisplayInfo/ExportReportButton.hpp"
#include "Features/ForceHDR/HDRToggle.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorMenu.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RotateDisplay/RotationPicker.hpp"
#include "Features/SignalFormat/ColorModePicker.hpp"
#include "Features/SignalFormat/UnderscanSlider.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingPicker.hpp"
#include "Features/SwitchMode/RefreshRatePicker.hpp"
#include "Features/SwitchMode/ResolutionList.hpp"
#include "Features/SwitchMode/ResolutionScaleTiles.hpp"
#include "Features/ToggleHiDPI/CustomResolutionButton.hpp"
#include "Features/ToggleHiDPI/CustomResolutionForm.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/ToggleHiDPI/SmoothScaleSlider.hpp"
#include "Screens/MainWindow/Display/DisplayFactRows.hpp"
#include "Screens/MainWindow/Display/DisplayLinkPanel.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/Display/MonitorHero.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace {

// The widget has no parent yet; the caller must put it into a layout or another owner, which then
// deletes it.
QWidget* column(int spacing) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return widget;
}

// The cast is unchecked, so `column` has to be a widget made by column(), whose layout is a
// QVBoxLayout. Adding the child also makes the column its owner.
void add(QWidget* column, QWidget* child) { static_cast<QVBoxLayout*>(column->layout())->addWidget(child); }

// A grid of facts: the label in the secondary colour, the value beside it.
class FactsGrid : public QWidget {
 public:
  // The stretch on column 1 gives spare width to the values and leaves the labels at their natural
  // width.
  FactsGrid() : grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(12, 12, 12, 12);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(6);
    grid_->setColumnStretch(1, 1);
  }
  void add(const DisplayFactRows::Row& row) {
    // rowCount() is the index just past the last row, so a new fact goes below the earlier ones
    // and the order of calls is the order on screen.
    const int line = grid_->rowCount();
    auto* label = new QLabel(row.label);
    label->setFont(Panel::captionFont());
    Panel::styleAsCaption(*label);
    // Value and detail share one label, so they wrap together and can be selected in one drag.
    auto* value = new QLabel(row.detail.isEmpty() ? row.value : row.value + QStringLiteral("  ") + row.detail);
    value->setFont(Panel::captionFont());
    // Left to itself, QLabel guesses whether a text is rich text; plain text shows a value
    // containing markup characters exactly as it came.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    if (row.selectable) value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid_->addWidget(label, line, 0, Qt::AlignLeft | Qt::AlignTop);
    // A value without a copy button goes straight into the grid with no horizontal alignment, so
    // it fills the column and wraps at its width. The cell with a button is aligned left instead.
    if (row.copies.isEmpty()) {
      grid_->addWidget(value, line, 1, Qt::AlignTop);
      return;
    }
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(value);
    // The kind of row is told by its exact label. Another copyable row gets the EDID wording, so
    // changing the key row's label without changing this text would mislabel its button.
    const bool isKey = row.label == QStringLiteral("Ключ устройства");
    auto* copy = new SymbolButton(QStringLiteral("doc.on.doc"),
                                  isKey ? QStringLiteral("Скопировать") : QStringLiteral("Скопировать EDID"), 12,
                                  QFont::Normal);
    copy->setToolTip(isKey ? QStringLiteral("Скопировать ключ: по нему команды и правила узнают этот экран")
                           : QStringLiteral("Скопировать EDID в шестнадцатеричном виде — для поддержки или edid-decode"));
    // The lambda runs long after add() returns, when `row` may be gone, so it holds its own copy
    // of the text. With `cell` as the context, the connection ends when the cell is destroyed.
    const QString copied = row.copies;
    QObject::connect(copy, &SymbolButton::clicked, cell, [copied] { QApplication::clipboard()->setText(copied); });
    layout->addWidget(copy);
    // The stretch takes the spare width, which keeps the button next to the value instead of at
    // the far edge.
    layout->addStretch(1);
    grid_->addWidget(cell, line, 1, Qt::AlignLeft | Qt::AlignTop);
  }

 protected:
  // The card colour is read from the palette at each paint, so a palette change shows at the next
  // repaint with nothing stored here. The child labels paint on top of the card.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PageStyle::card(palette()));
    p.drawRoundedRect(rect(), PageStyle::cornerRadius, PageStyle::cornerRadius);
  }

 private:
  QGridLayout* grid_;
};

}  // namespace

// Stacks the controls in the order they are added. Both displays are handed on: display_ is the
// page's own, plan.shown the one whose mode is in effect, which differs while HiDPI is on. The
// caller takes over the returned widget.
QWidget* DisplayPage::resolutionContent(const Plan& plan) {
  auto* content = column(12);
  // Worked out once and used for both the scale slider and the custom resolution button, so the
  // two appear or stay away together.
  const bool offers = DisplayPageContent::offersHiDPI(sources());
  add(content, new ResolutionScaleTiles(display_, plan.shown, modes_));
  if (offers) {
    // Stays empty when the shown display has no current mode, so the slider is told that the width
    // is unknown instead of getting a made-up 0.
    std::optional<std::int64_t> width;
    if (plan.shown.currentMode()) width = plan.shown.currentMode()->width;
    add(content, new SmoothScaleSlider(hiDPI_, haptics_, display_, plan.groups, width));
  }
  add(content, new ResolutionList(display_, plan.shown, modes_));
  if (offers) add(content, new CustomResolutionButton(hiDPI_, display_, plan.groups));
  add(content, new RefreshRatePicker(plan.shown, modes_));
  if (notchHiding_) {
    const auto* placement = DisplayPageContent::placement(sources());
    // A display without a placement is passed as having no notch.
    add(content, new NotchHidingPicker(display_, placement && placement->notch, modes_, *notchHiding_));
  }
  // Both controls take the settings store by reference and so need one to exist, while the HDR and
  // signal models go in as pointers that may be null.
  if (defaults_) {
    add(content, new HDRToggle(display_.id(), hdr_, *defaults_));
    add(content, new ColorModePicker(display_.id(), signalFormat_, *defaults_));
  }
  // Kept outside the check above because this slider takes no settings store.
  add(content, new UnderscanSlider(display_.id(), signalFormat_));
  return content;
}

// Builds the rows for main display, mirroring and rotation, then the undo link, the last error and
// the link to the desk. It needs an arrangement model, since arrangement_ is used without a null
// check. The buttons only call the models; they do not change the rows built here.
QWidget* DisplayPage::arrangementContent(const Plan& plan) {
  using namespace TilePalette;
  const auto& layout = plan.layout;
  const DisplayID id = display_.id();
  // These pointers serve while the rows are built. The click handlers capture ids instead, because
  // they run later, when the placements may have changed.
  const auto* own = arrangement_->placement(id);
  const DisplayPlacement* master = own && own->mirrorOf ? arrangement_->placement(*own->mirrorOf) : nullptr;
  QStringList mirrors;
  std::vector<DisplayPlacement> candidates;
  // Sorts the other displays into those copying this one and those that could be copied, meaning
  // they mirror nothing themselves. With B mirroring A and C separate, the page of A gets mirrors
  // B and candidate C, and the page of C gets no mirrors and candidate A.
  for (const auto& other : layout.placements) {
    if (other.mirrorOf == id && other.id != id) mirrors << QString::fromStdString(other.name);
    if (other.id != id && !other.mirrorOf) candidates.push_back(other);
  }
  const std::size_t count = layout.placements.size();
  auto* content = column(10);
  // The group is left out exactly when it would have no rows: the main row needs two displays, the
  // mirroring row needs HiDPI off, and the rotation row needs a rotatable display. A new kind of
  // row must be added to this condition too.
  if (!(count < 2 && layout.hiDPIOn && !layout.rotatable)) {
    auto* rows = new RowGroup;
    if (count >= 2) {
      // A display with no placement takes the other branch and is described as not main.
      if (own && own->isMain) {
        rows->addRow(new SettingRow(QStringLiteral("Основной экран"), QStringLiteral("На нём панель задач и новые окна"),
                                    std::nullopt, tileGray(), nullptr));
      } else {
        auto* makeMain = new PanelChip(QStringLiteral("Сделать основным"));
        // While the display mirrors another, the button stays visible but cannot be pressed; the
        // mirroring has to be undone first.
        makeMain->setEnabled(master == nullptr);
        connect(makeMain, &PanelChip::clicked, this, [this, id] { arrangement_->makeMain(id); });
        rows->addRow(new SettingRow(QStringLiteral("Не основной"),
                                    QStringLiteral("Сделайте основным, чтобы перенести сюда панель задач и новые окна"),
                                    std::nullopt, tileGray(), makeMain));
      }
    }
    if (!layout.hiDPIOn) {
      // Makes a new button per call, for whichever of the two mirroring rows is built. Both pass
      // this display's id, also when it is the one being copied.
      const auto split = [this, id] {
        auto* button = new PanelChip(QStringLiteral("Разъединить"));
        connect(button, &PanelChip::clicked, this, [this, id] { arrangement_->stopMirroring(id); });
        return button;
      };
      // Being a mirror is tested before being mirrored. If the source has no placement, `master`
      // is null and the display is described by the later branches.
      if (master) {
        rows->addRow(new SettingRow(QStringLiteral("Повторяет «") + QString::fromStdString(master->name) + QStringLiteral("»"),
                                    QStringLiteral("Показывает ту же картинку. Разъедините, чтобы экран снова стал отдельным"),
                                    std::nullopt, tileGray(), split()));
      } else if (!mirrors.isEmpty()) {
        rows->addRow(new SettingRow(QStringLiteral("Его повторяет: ") + QLocale().createSeparatedList(mirrors),
                                    QStringLiteral("Эти экраны показывают ту же картинку"), std::nullopt, tileGray(),
                                    split()));
      } else {
        // Stays null when mirroring is not possible or nothing can be copied; the row then
        // explains the state without offering a control.
        QWidget* menuButton = nullptr;
        if (layout.canMirror && !candidates.empty()) {
          auto* chip = new PanelChip(QStringLiteral("Повторять экран…"));
          // The chip owns the menu, so both go away together when the rows are replaced.
          auto* menu = new QMenu(chip);
          for (const auto& candidate : candidates) {
            // A copy of the id, since `candidates` is a local that is gone by the time the action
            // is triggered.
            const DisplayID target = candidate.id;
            menu->addAction(literalTitle(candidate.name), this,
                            [this, id, target] { arrangement_->mirror(id, target); });
          }
          // The point (0, height) is the chip's lower left corner, so the menu opens right below
          // it. popup() returns at once and does not block the click handler.
          connect(chip, &PanelChip::clicked, chip, [chip, menu] { menu->popup(chip->mapToGlobal(QPoint(0, chip->height()))); });
          menuButton = chip;
        }
        rows->addRow(new SettingRow(
            QStringLiteral("Отдельный экран"),
            QStringLiteral("Показывает своё. Зеркалирование выведет на него ту же картинку, что на выбранном экране"),
            std::nullopt, tileGray(), menuButton));
      }
    }
    if (layout.rotatable)
      rows->addRow(new SettingRow(QStringLiteral("Поворот"), QStringLiteral("Поворот экрана; через 15 с вернётся, если не подтвердить"),
                                  std::nullopt, tileGray(), new RotationPicker(id, rotation_)));
    add(content, rows);
  }
  // Hidden along with the mirroring row while HiDPI is on, so the section then offers no mirroring
  // action at all.
  if (!layout.hiDPIOn && layout.hasMirrorChange) {
    auto* undo = new LinkButton(QStringLiteral("Отменить последнее изменение зеркала"), QString());
    connect(undo, &LinkButton::clicked, this, [this] { arrangement_->revertMirrorChange(); });
    add(content, undo);
  }
  if (layout.lastError) {
    auto* error = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString::fromStdString(*layout.lastError));
    add(content, error);
  }
  auto* desk = new LinkButton(QStringLiteral("Открыть «Стол»"), QStringLiteral("rectangle.3.group"));
  connect(desk, &LinkButton::clicked, this, [this] {
    // The router may be null and is tested at the click, not while building: the link is shown
    // either way, and without a router a click does nothing.
    if (router_) router_->setSection(MainSection::desk);
  });
  add(content, desk);
  add(content, Panel::captionLabel(QStringLiteral(
                   "На «Столе» экраны можно перетаскивать, чтобы указатель переходил между ними там, где они стоят на "
                   "самом деле")));
  return content;
}

// Builds two independent switches, one for the mode and one for the arrangement, and the anchor
// row where it applies. It needs a protection model, as the switch callbacks use protection_
// without a check. The initial states come from the plan, not from a fresh read of the model.
QWidget* DisplayPage::protectionContent(const Plan& plan) {
  using namespace TilePalette;
  const DisplayID id = display_.id();
  auto* rows = new RowGroup;
  auto* mode = new RowSwitch(QStringLiteral("Разрешение, поворот, цвет"),
                             [this, id](bool on) { protection_->setModeProtected(on, id); });
  mode->setChecked(plan.layout.modeProtected);
  rows->addRow(new SettingRow(QStringLiteral("Разрешение, поворот, цвет"), std::nullopt, std::nullopt, tileGray(), mode));
  auto* arrangement = new RowSwitch(QStringLiteral("Раскладка"),
                                    [this, id](bool on) { protection_->setArrangementProtected(on, id); });
  arrangement->setChecked(plan.layout.arrangementProtected);
  rows->addRow(new SettingRow(QStringLiteral("Раскладка"), std::nullopt, std::nullopt, tileGray(), arrangement));
  // hasAnchor must be true only when anchors_ is set, because the menu takes the model by
  // reference.
  if (plan.layout.hasAnchor) {
    auto* row = new SettingRow(QStringLiteral("Привязка"), std::nullopt, std::nullopt, tileGray(),
                               new LayoutAnchorMenu(*anchors_, id));
    // The name lets the row be found with findChild, since no member points to it.
    row->setObjectName(QStringLiteral("anchorRow"));
    // Arrangement protection already fixes the position, so the anchor cannot be changed
    // meanwhile, and the tooltip gives that reason in place of the description.
    row->setEnabled(!plan.layout.arrangementProtected);
    row->setToolTip(plan.layout.arrangementProtected
                        ? QStringLiteral("Расположение уже держит защита")
                        : QStringLiteral("Держит экран выровненным по соседнему, когда меняется разрешение или поворот"));
    rows->addRow(row);
  }
  return rows;
}

// Goes from the general to the technical: the monitor card, the connection facts, then the
// collapsible details with the report button. Information that has not been read yet leaves its
// part out, and the rest is still built.
QWidget* DisplayPage::infoContent(const Plan& plan) {
  using namespace TilePalette;
  const auto* placement = DisplayPageContent::placement(sources());
  auto* content = column(10);
  MonitorHero::Input hero;
  hero.isBuiltIn = display_.isBuiltIn();
  hero.isVirtual = DisplayPageContent::isVirtual(sources());
  // Without a known physical size the field keeps its default, so the card is not given a size in
  // that case.
  if (placement && placement->physicalSizeMM)
    hero.sizeMM = QSizeF(placement->physicalSizeMM->width, placement->physicalSizeMM->height);
  hero.pixels = modes_.panelPixels(display_.id());
  hero.info = plan.info;
  add(content, new MonitorHero(hero));
  // The second test avoids a titled section with nothing in it when the link was read but has no
  // facts to show.
  if (plan.link && DisplayLinkPanel::hasFacts(*plan.link))
    add(content, new PageSection({QStringLiteral("Подключение"), std::nullopt, std::nullopt, "cable.connector", tileTeal()},
                                 new DisplayLinkPanel(*plan.link)));
  auto* support = column(10);
  auto* grid = new FactsGrid;
  if (plan.info)
    for (const auto& row : DisplayFactRows::hardwareRows(*plan.info)) grid->add(row);
  if (plan.link)
    for (const auto& row : DisplayFactRows::linkRows(*plan.link)) grid->add(row);
  // The key rows are requested even without hardware information or a placement; an empty string
  // then stands for the missing key.
  for (const auto& row : DisplayFactRows::keyRows(placement ? placement->hardwareKey : std::string(), plan.info,
                                                  display_.id()))
    grid->add(row);
  auto* label = new QLabel(QStringLiteral("Подробнее"));
  auto* disclosure = new PanelDisclosureGroup(label, grid);
  // The open state is kept in the page, so a section built anew opens as the user left it. It is
  // restored before the signal is connected, so restoring does not run the handler.
  disclosure->setExpanded(showsTechnical_);
  connect(disclosure, &PanelDisclosureGroup::expandedChanged, this, [this](bool expanded) { showsTechnical_ = expanded; });
  // Points at the group built last. The widget tree owns it, so the pointer must be reset when the
  // section is removed.
  technical_ = disclosure;
  add(support, disclosure);
  // The button takes the information model by reference, so it is left out when the window has
  // none.
  if (hardware_) add(support, new ExportReportButton(*hardware_));
  add(content, new PageSection({QStringLiteral("Для команд и поддержки"), std::nullopt, std::nullopt, "terminal.fill",
                                tileGray()},
                               support));
  return content;
}

}  // namespace tarnivox
