/*
 * Builds the editor of display groups and keeps it in step with the model. A press or an edit
 * calls the model, whose `groupsChanged` leads back to `reflectModel`; that drops, creates and
 * orders one block per group and has each block show the group it is handed. A block keeps just
 * the group's id and looks the group up again when it needs it, since the model's list may have
 * changed in between. Blocks and chips that go are hidden at once and deleted later, because the
 * change may have begun in their own click handler.
 */
#include "Features/GroupDisplays/DisplayGroupsSection.hpp"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

const QString addText = QStringLiteral("Новая группа");
const QString removeText = QStringLiteral("Удалить группу");
const QString alignText = QStringLiteral("Выровнять масштаб");
const QString alignSectionText = QStringLiteral("Как на экране");
const QString alignHelp = QStringLiteral(
    "Остальные экраны группы получат разрешение с тем же размером текста. Экраны без известного физического "
    "размера пропускаются");
const QString captionText = QStringLiteral(
    "Экраны в группе меняются вместе: яркость одинаковая на вид, цвет тот же. «Выровнять масштаб» подберёт "
    "разрешения, при которых текст везде одного размера");

// Model text is UTF-8 in `std::string`, while the widgets take `QString`; `toStdString` in the
// name field's handler is the way back.
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// An icon-only chip: the symbol, with the caller's text for screen readers and the tooltip.
PanelChip* symbolChip(const QString& symbol, const QString& name, QWidget* parent) {
  auto* chip = new PanelChip(QString(), PanelChip::Kind::plain, parent);
  chip->setSymbol(symbol);
  chip->setAccessibleName(name);
  chip->setToolTip(name);
  return chip;
}

// A mini switch with its title beside it.
QWidget* titledSwitch(PanelSwitch* toggle, const QString& title, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(DisplayGroupsSection::switchLabelSpacing);
  // Adding the switch to this layout makes `row` its parent, so switch and label are deleted
  // together.
  layout->addWidget(toggle);
  auto* label = new QLabel(title, row);
  label->setFont(Panel::captionFont());
  layout->addWidget(label);
  return row;
}

}  // namespace

// Builds the controls without the group's state: name, switches and chips stay empty until
// `reflect` runs, which `reflectModel` calls right after creating a block.
DisplayGroupsSection::Block::Block(DisplayGroupsModel& model, const Uuid& group, QWidget* parent)
    : QWidget(parent), model_(model), group_(group) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The gaps around the divider are added by hand, 6 above and 6 below; a layout spacing would
  // come on top of them, hence 0.
  layout->setSpacing(0);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  layout->addSpacing(dividerMargin);
  layout->addWidget(divider);
  layout->addSpacing(dividerMargin);

  auto* content = new QVBoxLayout;
  content->setSpacing(blockSpacing);
  layout->addLayout(content);

  // Name, alignment, removal.
  auto* header = new QHBoxLayout;
  header->setSpacing(headerSpacing);
  name_ = new QLineEdit(this);
  name_->setPlaceholderText(QStringLiteral("Название группы"));
  name_->setAccessibleName(QStringLiteral("Название группы"));
  name_->setMaximumWidth(nameFieldWidth);
  // Every keystroke is stored.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& edited) {
    // The text is captured by value, and the edit finds its group by id, so no reference into the
    // model's list is held between keystrokes.
    model_.update(group_, [name = edited.toStdString()](DisplayGroup& changed) { changed.name = name; });
  });
  header->addWidget(name_, 1);
  header->addStretch(0);

  align_ = new PanelChip(alignText, PanelChip::Kind::plain, this);
  align_->setTrailing(QString(), {QStringLiteral("chevron.down")});
  align_->setToolTip(alignHelp);
  alignMenu_ = new QMenu(align_);
  // Displays can come or go without a `groupsChanged`, so the entries are made when the menu is
  // about to open.
  connect(alignMenu_, &QMenu::aboutToShow, this, [this] { fillAlignMenu(); });
  // The point (0, height) is the chip's lower left corner, so the menu drops down from there.
  // `popup` returns at once, where `exec` would run an event loop inside the click.
  connect(align_, &QAbstractButton::clicked, this,
          [this] { alignMenu_->popup(align_->mapToGlobal(QPoint(0, align_->height()))); });
  header->addWidget(align_);

  remove_ = symbolChip(QStringLiteral("trash"), removeText, this);
  connect(remove_, &QAbstractButton::clicked, this, [this] { model_.remove(group_); });
  header->addWidget(remove_);
  content->addLayout(header);

  // Members.
  chipRow_ = new QWidget(this);
  chipLayout_ = new FlowLayout(chipSpacing, chipRow_);
  chipLayout_->setContentsMargins(0, 0, 0, 0);
  content->addWidget(chipRow_);

  // What the group shares.
  brightness_ = new PanelSwitch(QStringLiteral("Яркость"), this);
  // `clicked` comes from a press and not from `setChecked`, so `reflect` can set the switches
  // without writing to the model again.
  connect(brightness_, &QAbstractButton::clicked, this, [this](bool on) {
    model_.update(group_, [on](DisplayGroup& changed) { changed.syncsBrightness = on; });
  });
  color_ = new PanelSwitch(QStringLiteral("Цвет"), this);
  connect(color_, &QAbstractButton::clicked, this, [this](bool on) {
    model_.update(group_, [on](DisplayGroup& changed) { changed.syncsColor = on; });
  });
  auto* switches = new QHBoxLayout;
  switches->setSpacing(switchSpacing);
  switches->addWidget(titledSwitch(brightness_, QStringLiteral("Яркость"), this));
  switches->addWidget(titledSwitch(color_, QStringLiteral("Цвет"), this));
  switches->addStretch(1);
  content->addLayout(switches);
}

void DisplayGroupsSection::Block::reflect(const DisplayGroup& group) {
  // `setText` puts the cursor at the end, so a field that already has the text is left alone;
  // otherwise typing in the middle of a name would make the cursor jump. It does not emit
  // `textEdited`, so nothing goes back to the model.
  if (name_->text() != text(group.name)) name_->setText(text(group.name));
  brightness_->setChecked(group.syncsBrightness);
  color_->setChecked(group.syncsColor);

  std::vector<std::pair<DisplayID, std::string>> displays;
  for (const auto& display : model_.displays()) displays.emplace_back(display.id(), display.name());
  // The chips are rebuilt when an id, a name or the order of the displays differs. A change of
  // membership alone keeps them, so the pressed chip survives its own click.
  if (displays != chipDisplays_) rebuildChips(displays);
  // Index i means the same display in both lists, because `rebuildChips` fills them together. The
  // press has already toggled a checkable chip; here it gets the state the model has.
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const bool member = model_.contains(chipDisplays_[i].first, group);
    chips_[i]->setKind(member ? PanelChip::Kind::selected : PanelChip::Kind::plain);
    chips_[i]->setChecked(member);
  }
  // Needed here besides the fill on opening, because the fill also enables the button: a disabled
  // one could not open the menu to find that a second member has appeared.
  fillAlignMenu();
}

void DisplayGroupsSection::Block::rebuildChips(const std::vector<std::pair<DisplayID, std::string>>& displays) {
  // A chip may be the one whose press led here: it goes once the press is over.
  for (auto* chip : chips_) {
    chipLayout_->removeWidget(chip);
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  chipDisplays_ = displays;
  // Null when the group has left the model; the new chips then start plain.
  const auto* group = current();
  for (const auto& [id, name] : displays) {
    // A new chip starts in its kind; only later changes of membership animate.
    const bool member = group && model_.contains(id, *group);
    auto* chip = new PanelChip(text(name), member ? PanelChip::Kind::selected : PanelChip::Kind::plain, chipRow_);
    chip->setShortensLabel(true);
    // Checked stands for membership, for screen readers; the press itself decides nothing.
    chip->setCheckable(true);
    connect(chip, &QAbstractButton::clicked, this, [this, display = id] {
      // The model's present list decides: a display that is a member leaves, another joins. A
      // press after the group has gone does nothing.
      if (const auto* now = current()) model_.setMember(!model_.contains(display, *now), display, group_);
    });
    chipLayout_->addWidget(chip);
    chips_.push_back(chip);
  }
}

// The pointer leads into the model's vector and holds only until that list changes, so callers use
// it at once and look the group up anew for the next action.
const DisplayGroup* DisplayGroupsSection::Block::current() const {
  const auto& groups = model_.groups();
  const auto it = std::find_if(groups.begin(), groups.end(), [&](const DisplayGroup& g) { return g.id == group_; });
  return it == groups.end() ? nullptr : &*it;
}

void DisplayGroupsSection::Block::fillAlignMenu() {
  alignMenu_->clear();
  const auto* group = current();
  if (!group) return;
  const auto members = model_.onlineMembers(*group);
  // Aligning takes a reference and at least one other online member: a group of three with one
  // connected gives 1 and a disabled button, with two connected an enabled one.
  align_->setEnabled(members.size() >= 2);
  alignMenu_->addSection(alignSectionText);
  // Each entry holds its own copy of the display, as `members` ends with this call; the group is
  // looked up when the entry is chosen.
  for (const auto& member : members)
    connect(alignMenu_->addAction(literalTitle(text(member.name()))), &QAction::triggered, this, [this, member] {
      if (const auto* now = current()) model_.align(*now, member);
    });
}

DisplayGroupsSection::DisplayGroupsSection(DisplayGroupsModel* model, QWidget* parent)
    : QWidget(parent), model_(model) {
  hiding_.offer(model_ != nullptr);
  // Without a model no child is built, and `add_` and `groupList_` stay null. `blocks` and
  // `showEvent` therefore test the model before going on.
  if (!model_) return;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(sectionSpacing);

  auto* title = new QHBoxLayout;
  auto* name = new QLabel(QStringLiteral("Группы экранов"), this);
  name->setFont(Panel::nameFont());
  title->addWidget(name);
  title->addStretch(1);
  add_ = symbolChip(QStringLiteral("plus"), addText, this);
  connect(add_, &QAbstractButton::clicked, this, [this] { model_->add(); });
  title->addWidget(add_);
  layout->addLayout(title);
  layout->addWidget(Panel::captionLabel(captionText, this));

  groupList_ = new QVBoxLayout;
  groupList_->setContentsMargins(0, 0, 0, 0);
  groupList_->setSpacing(0);
  layout->addLayout(groupList_);

  connect(model_, &DisplayGroupsModel::groupsChanged, this, &DisplayGroupsSection::reflectModel);
  // Groups loaded before this connection was made send no signal, so the first drawing is asked
  // for here.
  reflectModel();
}

std::vector<DisplayGroupsSection::Block*> DisplayGroupsSection::blocks() const {
  std::vector<Block*> ordered;
  if (!model_) return ordered;
  // Walks the model's list because `blocks_` is sorted by id, not by creation.
  for (const auto& group : model_->groups())
    if (const auto it = blocks_.find(group.id); it != blocks_.end()) ordered.push_back(it->second);
  return ordered;
}

void DisplayGroupsSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (model_) reflectModel();
}

// Gone blocks leave the layout first, so that the index counted in the second pass matches
// positions among the blocks that stay.
void DisplayGroupsSection::reflectModel() {
  // Blocks of groups that are gone; the press that removed one may still be running in it.
  std::erase_if(blocks_, [&](const auto& entry) {
    const auto& groups = model_->groups();
    const bool kept = std::any_of(groups.begin(), groups.end(), [&](const DisplayGroup& g) { return g.id == entry.first; });
    if (!kept) {
      groupList_->removeWidget(entry.second);
      entry.second->hide();
      entry.second->deleteLater();
    }
    return !kept;
  });
  int index = 0;
  for (const auto& group : model_->groups()) {
    // A new id inserts a null pointer, which the next line fills; a known id gives the block it
    // already has.
    auto& block = blocks_[group.id];
    if (!block) block = new Block(*model_, group.id, this);
    // In the model's order; a block already in its place stays put.
    if (groupList_->indexOf(block) != index) {
      // With A, B, C in the layout and A, C, B in the model, C is found at 2 instead of 1 and
      // moves; B is then at 2, where it belongs. A new block is in no layout yet, so its index is
      // -1 and the removal does nothing.
      groupList_->removeWidget(block);
      groupList_->insertWidget(index, block);
    }
    block->reflect(group);
    ++index;
  }
}

}  // namespace tarnivox
