/*
 * Shows the model's presets as rows and runs creating, editing and deleting them. Each
 * presetsChanged leads to reflectModel, which rebuilds the group around the rows that still have a
 * preset, or shows the hint when there are none. Rows call back with a preset id, which find turns
 * into a current copy before the editor or the delete question opens. The page changes no list of
 * its own: it calls the model and waits for the signal.
 */
#include "Screens/MainWindow/Presets/PresetsPage.hpp"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ApplyPreset/SavePresetForm.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Screens/MainWindow/Presets/PresetRow.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/RowGroup.hpp"

namespace tarnivox {

namespace {

// Runs a nested event loop until the box is answered. Cancelling or pressing Escape leaves another
// button as the clicked one, so only "Удалить" gives true.
bool askWithMessageBox(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
  auto* remove = box.addButton(QStringLiteral("Удалить"), QMessageBox::DestructiveRole);
  box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == remove;
}

}  // namespace

// Members are initialised in the order of their declaration, so new_ and content_ have to be
// declared ahead of scaffold_, which is handed both.
PresetsPage::PresetsPage(PresetsModel& model, PresetEditor::Models models, HotkeysModel* hotkeys, QWidget* parent)
    : QWidget(parent),
      model_(model),
      models_(models),
      hotkeys_(hotkeys),
      new_(new PanelChip(QStringLiteral("Новый пресет"))),
      content_(new QWidget),
      scaffold_(new PageScaffold(QStringLiteral("Пресеты"),
                                 QStringLiteral("Настройки экранов на одно нажатие: меняется только то, что отмечено в пресете"),
                                 new_, content_)),
      hint_(new EmptyHint(QStringLiteral("Пресетов пока нет"),
                          QStringLiteral("«Новый пресет» › «Из текущих настроек» запомнит, как экраны настроены сейчас. "
                                         "«Пустой» — отметьте только нужное, например одну яркость. Пресет применяется "
                                         "одним нажатием из «Пульта», правилом или по ссылке."),
                          QStringLiteral("Например: «Работа» — LG 1440p, яркость 70%"))) {
  // confirm is a replaceable callable, so the question can be answered without a message box.
  confirm = [this](const QString& title, const QString& message) { return askWithMessageBox(this, title, message); };
  // The subtitle is longer than the narrowest detail column leaves beside the button: it wraps
  // rather than widen the page past the window.
  scaffold_->subtitle()->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  new_->setSymbol(QStringLiteral("plus"));
  new_->setTrailing({}, {QStringLiteral("chevron.down")});
  new_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  new_->setCursor(Qt::PointingHandCursor);
  connect(new_, &PanelChip::clicked, this, [this] {
    // The menu has to outlive this handler, as popup does not wait for a choice. It is given up
    // here and deletes itself on closing.
    auto* menu = newPresetMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(new_->mapToGlobal(QPoint(0, new_->height())));
  });
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(hint_);
  connect(&model_, &PresetsModel::presetsChanged, this, &PresetsPage::reflectModel);
  // The signal reports only later changes, so the presets already in the model are shown by hand.
  reflectModel();
}

std::unique_ptr<QMenu> PresetsPage::newPresetMenu() {
  auto menu = std::make_unique<QMenu>();
  connect(menu->addAction(QStringLiteral("Из текущих настроек…")), &QAction::triggered, this, &PresetsPage::startSaving);
  connect(menu->addAction(QStringLiteral("Пустой")), &QAction::triggered, this, &PresetsPage::createEmpty);
  return menu;
}

// Walks the model and not rows_, because the map is sorted by id while callers get the order on
// the page.
std::vector<PresetRow*> PresetsPage::rows() const {
  std::vector<PresetRow*> rows;
  for (const auto& preset : model_.presets())
    if (const auto row = rows_.find(preset.id); row != rows_.end()) rows.push_back(row->second);
  return rows;
}

void PresetsPage::reflectModel() {
  reflection_.run([this] { reflectModelNow(); });
}

// Sorts the rows into kept, new and gone. With rows for A, B and C and a model holding B and D,
// B's row is updated and moved across, D gets a new one, and A and C stay behind in rows_ to be
// retired.
void PresetsPage::reflectModelNow() {
  const auto& presets = model_.presets();
  hint_->setVisible(presets.empty());
  // Rows are kept by preset id, so a row being edited keeps its field while others change.
  auto* group = new RowGroup;
  std::map<Uuid, PresetRow*> kept;
  for (const auto& preset : presets) {
    PresetRow* row = nullptr;
    if (const auto found = rows_.find(preset.id); found != rows_.end()) {
      row = found->second;
      row->setPreset(preset);
      // Taking the row out of rows_ marks it as still in use; otherwise the loop below would
      // retire it.
      rows_.erase(found);
    } else {
      // The callbacks hold the id and not the preset, since the row outlasts changes to it. They
      // look it up when clicked and do nothing if it has gone.
      row = new PresetRow(preset, model_, [this, id = preset.id] {
        if (const auto held = find(id)) edit(*held);
      }, [this, id = preset.id] {
        if (const auto held = find(id)) askToDelete(*held);
      });
    }
    group->addRow(row);
    kept.emplace(preset.id, row);
  }
  // What is left belongs to presets that went; they go with the old group.
  for (auto& [id, row] : rows_) retireWidget(row);
  rows_ = std::move(kept);
  // Comes after the kept rows have joined the new group, so that the old one is not retired with
  // them still to be moved.
  retireWidget(std::exchange(group_, nullptr));
  group_ = group;
  group_->setVisible(!presets.empty());
  content_->layout()->addWidget(group_);
}

std::optional<Preset> PresetsPage::find(const Uuid& id) const {
  // A copy: acting on the preset replaces the model's list.
  for (const auto& preset : model_.presets())
    if (preset.id == id) return preset;
  return std::nullopt;
}

void PresetsPage::startSaving() {
  // One form at a time: choosing the action again while form_ is set opens no second one.
  if (form_) return;
  form_ = SavePresetForm::popUnder(model_, *new_);
}

// Counts from one: with no presets the name is "Пресет 1", with three it is "Пресет 4".
QString PresetsPage::emptyName(std::size_t count) { return QStringLiteral("Пресет %1").arg(count + 1); }

void PresetsPage::createEmpty() { edit(model_.draft(emptyName(model_.presets().size()).toStdString())); }

void PresetsPage::edit(const Preset& preset) {
  // Only one editor is open at a time, and the earlier one is dismissed as if cancelled.
  if (editor_) editor_->reject();
  auto* editor = new PresetEditor(preset, model_, models_, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->setWindowModality(Qt::WindowModal);
  editor_ = editor;
  // open returns at once, so the editor lives on the heap and deletes itself on closing.
  editor->open();
}

// Only the wording depends on the bindings. Null bindings, as when the page has no hotkeys model,
// count as none, and one binding that applies this preset by id is enough to mention hotkeys.
QString PresetsPage::deleteMessage(const Preset& preset, const std::vector<HotkeyBinding>* bindings) {
  bool bound = false;
  if (bindings)
    for (const auto& binding : *bindings)
      if (binding.command() == AppCommand::applyPreset(AppCommand::PresetReference::byID(preset.id))) {
        bound = true;
        break;
      }
  const auto name = QString::fromStdString(preset.name);
  return bound ? QStringLiteral("«%1», правила и горячие клавиши с ним удалятся.").arg(name)
               : QStringLiteral("«%1» и правила с ним удалятся.").arg(name);
}

void PresetsPage::askToDelete(const Preset& preset) {
  const auto message = deleteMessage(preset, hotkeys_ ? &hotkeys_->bindings() : nullptr);
  // An empty confirm deletes nothing. The question may run an event loop in which the model's list
  // changes, so the preset passed in must not be a reference into that list; the rows' callbacks
  // pass the copy from find.
  if (confirm && confirm(QStringLiteral("Удалить пресет?"), message)) model_.deletePreset(preset.id);
}

}  // namespace tarnivox

