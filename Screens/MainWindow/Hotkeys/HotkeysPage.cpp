/*
 * Shows the hotkey bindings as rows, offers a menu for adding more, and keeps both in step with
 * the models. Control runs in a circle: a menu action or a row's remove button changes
 * HotkeysModel, its signal calls reflectModels(), and that matches the rows to the bindings and
 * rewrites their texts from HotkeysContent. Signals of the preset, display and monitor models lead
 * to the same method, because titles quote their names. Without a HotkeysModel the page is built
 * with its heading only, and nothing is connected.
 */
#include "Screens/MainWindow/Hotkeys/HotkeysPage.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/Hotkeys/ShortcutRecorder.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace Content = HotkeysContent;

// The row has no title or symbol until setAction() is called, which reflectModels() does in the
// same pass that creates it. The child widgets get their parent when the layout takes them.
HotkeyRow::HotkeyRow(HotkeysModel& model, const HotkeyBinding& binding, QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel),
      problem_(new QLabel),
      recorder_(new ShortcutRecorder(model, binding.id)),
      remove_(new SymbolButton(QStringLiteral("trash"), QStringLiteral("Удалить"), 13, QFont::Normal)) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(12);
  layout->addSpacing(int(symbolWidth));  // the symbol is painted there
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  titleLabel_->setFont(Panel::nameFont());
  // Titles contain preset and display names; plain text keeps a name with angle brackets from
  // being read as markup.
  titleLabel_->setTextFormat(Qt::PlainText);
  problem_->setFont(Panel::captionFont());
  problem_->setWordWrap(true);
  auto palette = problem_->palette();
  palette.setColor(QPalette::WindowText, Panel::orange());
  problem_->setPalette(palette);
  problem_->setVisible(false);
  texts->addWidget(titleLabel_);
  texts->addWidget(problem_);
  layout->addLayout(texts, 1);
  layout->addWidget(recorder_, 0, Qt::AlignVCenter);
  remove_->setToolTip(QStringLiteral("Удалить сочетание"));
  remove_->setColour(Panel::secondary(palette));
  layout->addWidget(remove_, 0, Qt::AlignVCenter);
  applyRowPadding(*this);
  // The id is copied because the binding reference may not outlive this constructor, while the
  // click comes much later. The model is held by reference and must outlive the row.
  connect(remove_, &QAbstractButton::clicked, this, [&model, id = binding.id] { model.remove(id); });
}

void HotkeyRow::setAction(const QString& title, std::string symbol, std::optional<HotkeyProblem> problem) {
  title_ = title;
  symbol_ = std::move(symbol);
  titleLabel_->setText(title);
  setAccessibleName(title);
  problem_->setText(problem ? Content::problemText(*problem) : QString());
  problem_->setVisible(problem.has_value());
  // The symbol is painted by paintEvent() and isn't a child widget, so changing it alone would
  // cause no repaint.
  update();
}

void HotkeyRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // On the title's line, in the column left of it.
  const auto margins = layout()->contentsMargins();
  // Taken from the label and not from the row's height: when the problem line appears, the title
  // moves up and the symbol has to follow it. Across, it sits in the middle of its column: with a
  // left margin of 12 and a width of 20, at 22.
  const double centreY = titleLabel_->geometry().center().y();
  Symbols::paint(painter, symbol_, QPointF(margins.left() + symbolWidth / 2, centreY), symbolPoints,
                 Panel::secondary(palette()));
}

HotkeysPage::HotkeysPage(const MainWindowSources& sources, Models models, QWidget* parent)
    : QWidget(parent), window_(sources), models_(models) {
  setAccessibleName(QStringLiteral("Горячие клавиши"));
  QWidget* content = nullptr;
  // Without the model, add_ and content stay null and are passed to the scaffold like that.
  if (models_.hotkeys) {
    add_ = new QToolButton;
    add_->setText(QStringLiteral("Добавить"));
    add_->setIcon(Symbols::icon("plus", 12, Panel::primary(add_->palette())));
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own, so a click opens the menu directly.
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setToolTip(QStringLiteral("Новое сочетание для действия"));
    auto* menu = new QMenu(add_);
    // Filling on opening means that changes in presets, displays or the experimental setting need
    // no signal to reach the menu.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMenu(*menu); });
    add_->setMenu(menu);

    content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    emptyHint_ = new EmptyHint(Content::emptyTitle, Content::emptyText, Content::emptyExample);
    group_ = new RowGroup;
    auto* caption = Panel::captionLabel(Content::caption);
    caption->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(emptyHint_);
    layout->addWidget(group_);
    layout->addWidget(caption);
  }
  scaffold_ = new PageScaffold(QStringLiteral("Горячие клавиши"), QStringLiteral("Работают везде, даже когда окно закрыто"),
                               add_, content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  // reflectModels() dereferences the hotkeys model without a check, so none of the signals below
  // may be connected when it is missing.
  if (!models_.hotkeys) return;

  const auto reflect = [this] { reflectModels(); };
  connect(models_.hotkeys, &HotkeysModel::bindingsChanged, this, reflect);
  connect(models_.hotkeys, &HotkeysModel::problemsChanged, this, reflect);
  connect(&window_.presets, &PresetsModel::presetsChanged, this, reflect);
  connect(&window_.displayList, &DisplayListModel::displaysChanged, this, reflect);
  if (window_.hiDPI) connect(window_.hiDPI, &HiDPIModel::backingDisplaysChanged, this, reflect);
  if (auto* monitor = models_.monitorControls) {
    connect(monitor, &MonitorControlsModel::statesChanged, this, reflect);
    connect(monitor, &MonitorControlsModel::namesChanged, this, reflect);
  }
  if (auto* connection = models_.connection)
    connect(connection, &ConnectionModel::disconnectedChanged, this, reflect);
  // Signals tell only of later changes; the bindings that already exist are shown by this first
  // call.
  reflectModels();
}

// Built anew for each use, so the experimental setting is read as it is now. It affects only the
// add menu, and without a settings store it counts as off.
HotkeysSources HotkeysPage::sources() const {
  const bool experimental = models_.defaults && models_.defaults->boolValue(Experimental::defaultsKey);
  return {window_, models_.monitorControls, models_.connection, experimental};
}

std::vector<HotkeyMenuItem> HotkeysPage::addMenu() const { return Content::addMenu(sources()); }

void HotkeysPage::fillMenu(QMenu& menu) const {
  // Otherwise the entries of the previous opening would stay and show up twice.
  menu.clear();
  const QColor ink = Panel::primary(menu.palette());
  // Expects an item with a command, since it dereferences it unchecked: the loop below tests
  // top-level items, and Content::addMenu() gives each submenu entry one. The command is copied
  // into the lambda because the item list is gone by the time an action is triggered.
  const auto add = [this](QMenu& into, const HotkeyMenuItem& item, const QIcon& icon) {
    auto* action = into.addAction(icon, literalTitle(item.title));
    connect(action, &QAction::triggered, models_.hotkeys, [model = models_.hotkeys, command = *item.command] {
      model->add(command);
    });
  };
  for (const auto& item : addMenu()) {
    const auto icon = Symbols::icon(item.symbol, 14, ink);
    if (item.command) {
      add(menu, item, icon);
      continue;
    }
    auto* submenu = menu.addMenu(icon, literalTitle(item.title));
    for (const auto& entry : item.entries) add(*submenu, entry, {});
  }
}

std::vector<HotkeyRow*> HotkeysPage::rows() const {
  std::vector<HotkeyRow*> ordered;
  // The map is ordered by id, not as shown on the page, so the order has to come from the
  // bindings.
  if (!models_.hotkeys) return ordered;
  for (const auto& binding : models_.hotkeys->bindings())
    if (const auto found = rows_.find(binding.id); found != rows_.end()) ordered.push_back(found->second);
  return ordered;
}

void HotkeysPage::reflectModels() {
  auto& model = *models_.hotkeys;
  const auto& bindings = model.bindings();
  // Rows of removed bindings go; the others are kept and put in the list's order.
  std::map<Uuid, HotkeyRow*> kept;
  // Rows still in use move from rows_ to kept, so what is left in rows_ afterwards belongs to
  // removed bindings. With rows A, B, C and bindings C, A, D: C and A move over, D is created, and
  // B is left to be retired.
  for (const auto& binding : bindings) {
    auto found = rows_.find(binding.id);
    if (found != rows_.end()) {
      kept.emplace(binding.id, found->second);
      rows_.erase(found);
    } else {
      kept.emplace(binding.id, new HotkeyRow(model, binding));
    }
  }
  for (auto& [id, row] : rows_) {
    // Later: the click on the row's own button may be what removed it.
    retireWidget(row);
  }
  // Also drops the pointers to the retired rows, so rows() can't return them.
  rows_ = std::move(kept);
  const auto context = sources();
  for (const auto& binding : bindings) {
    auto* row = rows_.at(binding.id);
    // Taking each row out and adding it again at the end leaves them in the bindings' order.
    // removeWidget() doesn't delete the row, and does nothing for a new one that isn't in the
    // layout yet.
    group_->layout()->removeWidget(row);
    group_->addRow(row);
    const auto command = binding.command();
    // Problems are stored by binding id; a binding missing there has none, and its problem line is
    // hidden.
    const auto problem = model.problems().find(binding.id);
    row->setAction(Content::title(command, context), Content::symbol(command),
                   problem == model.problems().end() ? std::nullopt : std::optional(problem->second));
  }
  // The hint and the group take turns: exactly one of them is meant to be visible.
  emptyHint_->setVisible(bindings.empty());
  group_->setVisible(!bindings.empty());
}

}  // namespace tarnivox
