/*
 * Builds one row of the rules list and passes what the user does in it to the presets model. The
 * constructor turns the rule into sentence parts, lays them out as words and chips, and wires the
 * switch and buttons; the same part-to-widget functions are free functions, so other screens can
 * use them. The row draws from its own copy of the rule and never alters it: changes go to the
 * model as a changed copy or by rule id. Hovering the sentence drives an animated value that the
 * row paints behind its children.
 */
#include "Screens/MainWindow/Rules/RuleRow.hpp"

#include <algorithm>

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Widgets/RuleToken/RuleToken.hpp"

namespace tarnivox {

namespace {

constexpr double highlightOpacity = 0.04;

// Blocks in a nested event loop until the box closes. The answer is compared with the button
// itself because both buttons are custom ones; "Отмена" or Escape leaves a different button
// clicked and gives false.
bool askWithMessageBox(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
  auto* run = box.addButton(QStringLiteral("Выполнить"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == run;
}

}  // namespace

Motion rulesHoverMotion() { return Motion::spring(0.15, 0.85); }

QLabel* sentenceWord(const QString& text) {
  auto* word = new QLabel(text);
  word->setFont(Panel::systemFont(13));
  word->setFixedHeight(kRuleWordHeight);
  word->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return word;
}

// Returns the arrow without a parent, so the caller has to put it in a layout or own it.
QWidget* sentenceArrow() {
  // The arrow between the trigger and the actions, as tall as the words.
  class Arrow : public QWidget {
   public:
    Arrow() { setFixedSize(16, kRuleWordHeight); }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      // The centre is taken from a QRectF because QRect::center rounds down: for 16 by 24 it gives
      // (8, 12) rather than (7, 11). The colour is read from the palette at each paint, so a
      // palette change shows at the next repaint.
      Symbols::paint(painter, "arrow.right", QRectF(rect()).center(), 11, Panel::secondary(palette()), QFont::DemiBold);
    }
  };
  return new Arrow;
}

// Makes one widget for each part, in the order of the parts, so the sentence reads as RuleSentence
// laid it out. Whatever is neither a word nor an arrow becomes a RuleToken.
QWidget* sentenceWidget(const std::vector<RuleSentencePart>& parts, QWidget* parent) {
  auto* sentence = new QWidget(parent);
  auto* flow = new FlowLayout(6, sentence);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& part : parts) {
    if (part.type == RuleSentencePart::Type::word) {
      flow->addWidget(sentenceWord(part.text));
    } else if (part.type == RuleSentencePart::Type::arrow) {
      flow->addWidget(sentenceArrow());
    } else {
      auto* token = new RuleToken(part.icon, part.symbol,
                                  part.tinted ? std::optional<QColor>(Panel::accent()) : std::nullopt, part.text);
      // A command is set in the system's fixed-width font at 12 points, which tells it apart from
      // names of presets and displays.
      if (part.isCommand) {
        auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(12);
        token->setLabelFont(font);
      }
      if (!part.tooltip.isEmpty()) token->setToolTip(part.tooltip);
      // The accessible name is the label as displayed, so for a long command it is the shortened
      // text; the full one is in the tooltip.
      token->setAccessibleName(part.text);
      flow->addWidget(token);
    }
  }
  return sentence;
}

// The child widgets start without a parent and get one when they join the row's layout. The known
// names are needed only while the sentence is built and are not kept.
RuleRow::RuleRow(Rule rule, bool isShadowed, PresetsModel& model, std::map<std::string, std::string> knownNames,
                 std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent),
      rule_(std::move(rule)),
      model_(model),
      onEdit_(std::move(onEdit)),
      block_(new QWidget),
      switch_(new PanelSwitch(QStringLiteral("Включено"))),
      run_(new SymbolButton(QStringLiteral("play"), QStringLiteral("Выполнить сейчас"), 13, QFont::Normal)),
      edit_(new SymbolButton(QStringLiteral("pencil"), QStringLiteral("Изменить"), 13, QFont::Normal)),
      more_(new SymbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("Ещё…"), 14, QFont::Normal)) {
  // Both defaults are plain members set here, so a caller can replace them after construction, for
  // example to answer the question without a message box.
  confirm = [this](const QString& title, const QString& message) { return askWithMessageBox(this, title, message); };
  runner = [this](const Uuid& id) { (void)model_.runRule(id); };
  auto* row = new QHBoxLayout(this);
  row->setSpacing(spacing);
  row->setContentsMargins(12, 9, 12, 9);
  setMinimumHeight(44);
  auto* column = new QVBoxLayout(block_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(sentenceWidget(RuleSentence::parts(rule_, model_.presets(), knownNames)));
  // Only a shadowed rule gets the warning line; otherwise warning_ stays null, and callers of
  // shadowWarning() must expect that.
  if (isShadowed) {
    warning_ = Panel::captionLabel(QStringLiteral("Не сработает: ниже есть правило с тем же условием"));
    warning_->setWordWrap(true);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(Symbols::icon("exclamationmark.triangle", 11, Panel::secondary(palette())).pixmap(14, 14));
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(warning_, 1);
    column->addLayout(line);
  }
  // The effect sits on block_ alone, so the sentence and its warning fade to half while the switch
  // and the buttons stay at full strength.
  if (!rule_.isEnabled) {
    auto* faded = new QGraphicsOpacityEffect(block_);
    faded->setOpacity(0.5);
    block_->setGraphicsEffect(faded);
  }
  block_->setCursor(Qt::PointingHandCursor);
  block_->setToolTip(QStringLiteral("Изменить правило"));
  block_->setAttribute(Qt::WA_Hover);
  // Lets the row see the block's hover and click events in eventFilter without a subclass for the
  // block.
  block_->installEventFilter(this);
  row->addWidget(block_, 1);
  switch_->setCheckable(true);
  // Set before toggled is connected below; the other way round, building a row for an enabled rule
  // would already write to the model.
  switch_->setChecked(rule_.isEnabled);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  run_->setToolTip(QStringLiteral("Выполнить сейчас"));
  row->addWidget(run_, 0, Qt::AlignVCenter);
  row->addWidget(edit_, 0, Qt::AlignVCenter);
  row->addWidget(more_, 0, Qt::AlignVCenter);

  connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
    // A copy is changed and sent, so rule_ keeps the state the row was built with, and run() goes
    // on judging by that state.
    auto changed = rule_;
    changed.isEnabled = on;
    model_.upsert(std::move(changed));
  });
  connect(run_, &QAbstractButton::clicked, this, &RuleRow::run);
  connect(edit_, &QAbstractButton::clicked, this, [this] {
    if (onEdit_) onEdit_();
  });
  connect(more_, &QAbstractButton::clicked, this, [this] {
    // popup() returns at once, so the menu cannot stay in the unique_ptr: it is released and
    // deletes itself on closing. It opens at the lower left corner of the button.
    auto* shown = menu().release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(more_->mapToGlobal(QPoint(0, more_->height())));
  });
}

// The question comes only when the rule is both disabled and has a command; a disabled rule with
// just a preset runs straight away. With an empty `confirm` such a command does not run, the same
// as a "no".
void RuleRow::run() {
  if (!rule_.isEnabled && rule_.command) {
    if (!confirm || !confirm(QStringLiteral("Выполнить команду?"), QString::fromStdString(*rule_.command))) return;
  }
  if (runner) runner(rule_.id);
}

// Built anew for each opening, so the move items match the order of the rules at that moment. The
// row is the context of each connection, so if it is destroyed while the menu is open, the items
// do nothing.
std::unique_ptr<QMenu> RuleRow::menu() {
  auto menu = std::make_unique<QMenu>();
  const auto id = rule_.id;
  const auto add = [&](const char* symbol, const QString& text) {
    return menu->addAction(Symbols::icon(symbol, 13, Panel::secondary(palette())), text);
  };
  connect(add("play", QStringLiteral("Выполнить сейчас")), &QAction::triggered, this, &RuleRow::run);
  connect(add("pencil", QStringLiteral("Изменить")), &QAction::triggered, this, [this] {
    if (onEdit_) onEdit_();
  });
  connect(add("plus.square.on.square", QStringLiteral("Дублировать")), &QAction::triggered, this,
          [this, id] { model_.duplicateRule(id); });
  menu->addSeparator();
  const auto& rules = model_.rules();
  auto* up = add("arrow.up", QStringLiteral("Выше"));
  // The first rule cannot go up and the last cannot go down. With rules A, B, C, the row of A has
  // only "Ниже" enabled; a single rule or an empty list disables both. The emptiness test must
  // come first, since front() and back() need an element.
  up->setEnabled(!rules.empty() && rules.front().id != id);
  connect(up, &QAction::triggered, this, [this, id] { model_.moveRule(id, -1); });
  auto* down = add("arrow.down", QStringLiteral("Ниже"));
  down->setEnabled(!rules.empty() && rules.back().id != id);
  connect(down, &QAction::triggered, this, [this, id] { model_.moveRule(id, +1); });
  menu->addSeparator();
  connect(add("trash", QStringLiteral("Удалить")), &QAction::triggered, this, [this, id] { model_.deleteRule(id); });
  return menu;
}

void RuleRow::contextMenuEvent(QContextMenuEvent* event) {
  auto* shown = menu().release();
  shown->setAttribute(Qt::WA_DeleteOnClose);
  shown->popup(event->globalPos());
}

// Enter and Leave are only observed and still reach the block, while a mouse release opens the
// editor and is consumed here.
bool RuleRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == block_) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      hovering_ = event->type() == QEvent::Enter;
      highlight_.animateTo(hovering_ ? 1 : 0, rulesHoverMotion());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (onEdit_) onEdit_();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RuleRow::paintEvent(QPaintEvent*) {
  // A spring can run past its target, so the value is held to 0 to 1 before it scales the opacity:
  // halfway, the fill has 0.04 × 0.5 = 0.02. At 0 nothing is painted.
  const double shown = std::clamp(highlight_.value(), 0.0, 1.0);
  if (shown <= 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), Panel::withOpacity(palette().color(QPalette::WindowText), highlightOpacity * shown));
}

}  // namespace tarnivox
