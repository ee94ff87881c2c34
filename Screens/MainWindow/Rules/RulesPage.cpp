/*
 * Shows the presets model's rules as rows and rebuilds those rows whenever something they show may
 * have changed. The constructor lays out the fixed parts once and connects the model's rule and
 * preset changes, and the known display names, to reflectModel. That passes through the reflection
 * guard to reflectModelNow, which builds a fresh group of rows and swaps it for the old one.
 * Clicking a row or the dashed tile ends in edit, which opens the editor. Edits come back through
 * the model's signals, not from the editor directly.
 */
#include "Screens/MainWindow/Rules/RulesPage.hpp"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Preset/AutomationEngine.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Screens/MainWindow/Rules/RuleRow.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// "Новое правило": a dashed tile across the page, turning to the accent colour while the pointer
// is on it.
class NewRuleTile : public QAbstractButton {
 public:
  NewRuleTile() {
    setText(QStringLiteral("Новое правило"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {200, 40}; }
  double hover() const { return hover_.value(); }

 protected:
  void enterEvent(QEnterEvent* event) override {
    hover_.animateTo(1, rulesHoverMotion());
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    hover_.animateTo(0, rulesHoverMotion());
    QAbstractButton::leaveEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the blend and the opacity within range should the animated value run past either end.
    const double hot = std::clamp(hover_.value(), 0.0, 1.0);
    const auto secondary = Panel::secondary(palette());
    const auto colour = Panel::blend(secondary, Panel::accent(), hot);
    // Half a pixel in on each side, so the one-pixel outline is centred on pixels and not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hot > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Panel::withOpacity(Panel::accent(), 0.08 * hot));
      painter.drawRoundedRect(box, 14, 14);
    }
    const auto border =
        Panel::blend(Panel::withOpacity(secondary, 0.5), Panel::withOpacity(Panel::accent(), 0.7), hot);
    QPen pen(border, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths: at width 1 that is 4 pixels drawn and 3 left open.
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 14, 14);
    Symbols::paint(painter, "plus", QPointF(14 + 6, height() / 2.0), 12.5, colour);
    painter.setPen(colour);
    painter.setFont(Panel::systemFont(12.5, QFont::Medium));
    // The label starts at 32, past the plus, and ends 14 before the right edge: in a tile 200 wide
    // it spans 32 to 186.
    painter.drawText(QRectF(14 + 18, 0, width() - 46, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  AnimatedValue hover_{[this] { update(); }};
};

}  // namespace

// The scaffold takes content_, which is declared before it and so is already built when the
// scaffold's initializer runs.
RulesPage::RulesPage(PresetsModel& model, RuleEditor::Models models, QWidget* parent)
    : QWidget(parent),
      model_(model),
      models_(models),
      content_(new QWidget),
      scaffold_(new PageScaffold(QStringLiteral("Правила"),
                                 QStringLiteral("Применяют пресет или выполняют команду сами: по экрану и его режиму, "
                                                "приложению, времени, питанию, режиму «Не беспокоить» или сну экранов"),
                                 nullptr, content_)),
      hint_(new EmptyHint(QStringLiteral("Правил пока нет"),
                          QStringLiteral("Правило само применяет пресет или выполняет команду: когда экран подключается, "
                                         "отключается или меняет режим, при переходе в приложение, по времени, при смене "
                                         "питания или режима «Не беспокоить», когда экраны гаснут или включаются."),
                          QStringLiteral("Например: подключён LG → пресет «Работа»"))),
      new_(new NewRuleTile),
      note_(Panel::captionLabel(QStringLiteral("Если одно событие подходит нескольким правилам, срабатывает нижнее. "
                                               "Порядок меняется в меню правила."))) {
  scaffold_->subtitle()->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  // The hint must stay first in this column: reflectModelNow inserts the rows at index 1, between
  // it and the tile.
  column->addWidget(hint_);
  column->addWidget(new_);
  note_->setWordWrap(true);
  note_->setContentsMargins(4, 0, 4, 0);
  column->addWidget(note_);
  connect(static_cast<QAbstractButton*>(new_), &QAbstractButton::clicked, this, &RulesPage::createRule);
  connect(&model_, &PresetsModel::rulesChanged, this, &RulesPage::reflectModel);
  connect(&model_, &PresetsModel::presetsChanged, this, &RulesPage::reflectModel);
  // The display list may be null; the rows then get an empty map of known names.
  if (models_.displayList)
    connect(models_.displayList, &DisplayListModel::knownNamesChanged, this, &RulesPage::reflectModel);
  reflectModel();
}

// The empty string means no display is chosen yet. With two presets the first one's id is taken;
// with none the rule starts without a preset.
Rule RulesPage::newRule(const PresetsModel& model) {
  const auto& presets = model.presets();
  return Rule(Uuid::random(), true, RuleTrigger::displayConnected(""),
              presets.empty() ? std::nullopt : std::optional<Uuid>(presets.front().id));
}

void RulesPage::reflectModel() {
  reflection_.run([this] { reflectModelNow(); });
}

void RulesPage::reflectModelNow() {
  const auto& rules = model_.rules();
  // Worked out once over the whole list, because whether a rule is shadowed depends on the rules
  // around it.
  const auto shadowed = AutomationEngine::shadowed(rules);
  const auto known = models_.displayList ? models_.displayList->knownNames() : std::map<std::string, std::string>{};
  hint_->setVisible(rules.empty());
  note_->setVisible(rules.size() >= 2);
  auto* group = new RowGroup;
  rows_.clear();
  for (const auto& rule : rules) {
    // The row holds the rule's id, not the rule, and looks it up on activation: the editor gets
    // the values the model holds then, and an id no longer in the list opens nothing.
    auto* row = new RuleRow(rule, shadowed.contains(rule.id), model_, known, [this, id = rule.id] {
      for (const auto& held : model_.rules())
        if (held.id == id) {
          edit(held);
          return;
        }
    });
    group->addRow(row);
    rows_.push_back(row);
  }
  // A row's own switch may have led here.
  retireWidget(std::exchange(group_, nullptr));
  group_ = group;
  group_->setVisible(!rules.empty());
  // The group is new on each reflection, so it has to be put into the column again.
  static_cast<QVBoxLayout*>(content_->layout())->insertWidget(1, group_);
}

void RulesPage::createRule() { edit(newRule(model_)); }

void RulesPage::edit(const Rule& rule) {
  // Closes an editor still open, so that two never edit at once. The pointer is guarded and reads
  // null once an earlier editor has been deleted.
  if (editor_) editor_->reject();
  auto* editor = new RuleEditor(rule, model_, models_, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // Blocks the page's window only; open() returns at once, so nothing after edit may count on the
  // editor having finished.
  editor->setWindowModality(Qt::WindowModal);
  editor_ = editor;
  editor->open();
}

}  // namespace tarnivox
