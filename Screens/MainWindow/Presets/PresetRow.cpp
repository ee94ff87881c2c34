/*
 * Lays out one preset's row and keeps it in step with the model. The row holds its own copy of the
 * preset: setPreset replaces that copy, and reflectModel turns it and the model's active id into
 * the summary, the chip's kind and the status symbol. Applying, renaming and the menu's actions go
 * to the model by preset id, while editing and deleting are handed to the callbacks the row was
 * given. The model is held by reference, so it must outlive the row.
 */
#include "Screens/MainWindow/Presets/PresetRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// The status symbol: the accent tick of the active preset, else the secondary stack.
class StatusIcon : public QWidget {
 public:
  // Only the reference is kept here, because the row is still being constructed when it makes its
  // icon. The row is first asked for its state in paintEvent.
  explicit StatusIcon(const PresetRow& row) : row_(row) {
    setFixedSize(PresetRow::statusWidth, PresetRow::statusWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool active = row_.isActive();
    Symbols::paint(painter, row_.statusSymbol(), QRectF(rect()).center(), PresetRow::statusPoints,
                   active ? Panel::accent() : Panel::secondary(palette()));
  }

 private:
  const PresetRow& row_;
};

}  // namespace

// preset_ is declared ahead of name_, so it is filled first and the field takes its text from
// preset_, not from the moved-from argument. The child widgets start without a parent and become
// the row's children through the layout.
PresetRow::PresetRow(Preset preset, PresetsModel& model, std::function<void()> onEdit, std::function<void()> onDelete,
                     QWidget* parent)
    : QWidget(parent),
      preset_(std::move(preset)),
      model_(model),
      onEdit_(std::move(onEdit)),
      onDelete_(std::move(onDelete)),
      status_(new StatusIcon(*this)),
      name_(new QLineEdit(QString::fromStdString(preset_.name))),
      summary_(Panel::captionLabel(QString())),
      apply_(new PanelChip(QStringLiteral("Применить"))),
      edit_(new SymbolButton(QStringLiteral("pencil"), QStringLiteral("Изменить"), 13, QFont::Normal)),
      more_(new SymbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("Ещё…"), 14, QFont::Normal)) {
  auto* row = new QHBoxLayout(this);
  row->setSpacing(spacing);
  applyRowPadding(*this);
  row->addWidget(status_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_->setFrame(false);
  // The name reads as text of the row, not as a box in it.
  QPalette clear = name_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  name_->setPalette(clear);
  name_->setPlaceholderText(QStringLiteral("Название"));
  name_->setFont(Panel::nameFont());
  name_->setAccessibleName(QStringLiteral("Название"));
  name_->setAttribute(Qt::WA_MacShowFocusRect, false);
  summary_->setWordWrap(false);
  texts->addWidget(name_);
  texts->addWidget(summary_);
  row->addLayout(texts, 1);
  row->addWidget(apply_, 0, Qt::AlignVCenter);
  row->addWidget(edit_, 0, Qt::AlignVCenter);
  row->addWidget(more_, 0, Qt::AlignVCenter);
  apply_->setCursor(Qt::PointingHandCursor);

  // Return and leaving the field both end the editing.
  connect(name_, &QLineEdit::editingFinished, this, &PresetRow::commit);
  connect(apply_, &PanelChip::clicked, this, [this] { model_.applyInBackground(preset_.id); });
  connect(edit_, &QAbstractButton::clicked, this, [this] {
    if (onEdit_) onEdit_();
  });
  connect(more_, &QAbstractButton::clicked, this, [this] {
    // popup returns at once, so a menu still owned by the unique_ptr would be destroyed before it
    // could be used. Released, it deletes itself on closing.
    auto* menu = moreMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
  });
  // Only a change of the active id is followed here. Changes to the preset itself arrive through
  // setPreset.
  connect(&model_, &PresetsModel::activePresetIDChanged, this, &PresetRow::reflectModel);
  reflectModel();
}

bool PresetRow::isActive() const { return model_.activePresetID() == preset_.id; }

void PresetRow::setPreset(const Preset& preset) {
  // Compared before preset_ is overwritten. The field is touched only on a real rename, so
  // half-typed text survives an update that changes, say, just the brightness.
  const bool renamed = preset.name != preset_.name;
  preset_ = preset;
  if (renamed) name_->setText(QString::fromStdString(preset_.name));
  reflectModel();
}

void PresetRow::reflectModel() {
  summary_->setText(QString::fromStdString(preset_.summary()));
  apply_->setKind(isActive() ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  // The icon keeps no state of its own, so a repaint is enough to switch its symbol and colour.
  status_->update();
}

void PresetRow::commit() {
  const auto typed = name_->text().trimmed().toStdString();
  // With the preset named "Работа", typing "  Работа " trims to the same name and typing only
  // blanks trims to nothing. Neither calls rename, and the line at the end puts "Работа" back in
  // the field.
  if (!typed.empty() && typed != preset_.name) model_.rename(preset_.id, typed);
  const auto& presets = model_.presets();
  const auto held = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.id == preset_.id; });
  name_->setText(QString::fromStdString(held != presets.end() ? held->name : preset_.name));
}

std::unique_ptr<QMenu> PresetRow::moreMenu() {
  auto menu = std::make_unique<QMenu>();
  // Copied so that the actions keep to the preset the menu was built for.
  const auto id = preset_.id;
  connect(menu->addAction(QStringLiteral("Обновить из текущих")), &QAction::triggered, this,
          [this, id] { model_.recapture(id); });
  connect(menu->addAction(QStringLiteral("Дублировать")), &QAction::triggered, this,
          [this, id] { model_.duplicate(id); });
  menu->addSeparator();
  const auto& presets = model_.presets();
  auto* up = menu->addAction(QStringLiteral("Выше"));
  // The emptiness check must come first, since front() and back() are undefined on an empty list.
  // A single preset is both first and last, so both moves are disabled.
  up->setEnabled(!presets.empty() && presets.front().id != id);
  connect(up, &QAction::triggered, this, [this, id] { model_.move(id, -1); });
  auto* down = menu->addAction(QStringLiteral("Ниже"));
  down->setEnabled(!presets.empty() && presets.back().id != id);
  connect(down, &QAction::triggered, this, [this, id] { model_.move(id, +1); });
  menu->addSeparator();
  // Unlike the other actions this one does not call the model: the owner's callback decides
  // whether the preset goes.
  connect(menu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, [this] {
    if (onDelete_) onDelete_();
  });
  return menu;
}

}  // namespace tarnivox
