/*
 * Turns key presses into a combination for one binding and writes it to the hotkeys model. A click
 * on the button starts recording: the model is told, and an event filter on the application hands
 * key presses to `handle`, which cancels, clears, refuses or stores. The ways out of recording
 * lead through `stop`, which undoes what `start` did. The button's text and the clear button are
 * redrawn from the model by `reflectModel`, so no copy of the combination is kept here.
 */
#include "Features/Hotkeys/ShortcutRecorder.hpp"

#include <array>
#include <utility>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
// Keys that are not characters, by the names the key combinations give them.
constexpr std::array<std::pair<int, std::string_view>, 15> kSpecialKeys{{{Qt::Key_Return, "↩"},
                                                                         {Qt::Key_Enter, "↩"},
                                                                         {Qt::Key_Tab, "⇥"},
                                                                         {Qt::Key_Space, "Space"},
                                                                         {Qt::Key_Backspace, "⌫"},
                                                                         {Qt::Key_Escape, "⎋"},
                                                                         {Qt::Key_Delete, "⌦"},
                                                                         {Qt::Key_Home, "↖"},
                                                                         {Qt::Key_End, "↘"},
                                                                         {Qt::Key_PageUp, "⇞"},
                                                                         {Qt::Key_PageDown, "⇟"},
                                                                         {Qt::Key_Left, "←"},
                                                                         {Qt::Key_Right, "→"},
                                                                         {Qt::Key_Down, "↓"},
                                                                         {Qt::Key_Up, "↑"}}};

constexpr double rowSpacing = 4;
constexpr double stackSpacing = 2;
constexpr double clearSymbolPoints = 13;
}  // namespace

// Finds a name for the key first, then asks KeyCombo for the code of that name. Ctrl+F5, for
// instance, gives Key_F5 - Key_F1 + 1 = 5, so the name "F5", and the `control` flag.
std::optional<KeyCombo> ShortcutRecorder::comboOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  std::string name;
  // Relies on Qt numbering the function keys consecutively.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20) {
    name = "F" + std::to_string(qtKey - Qt::Key_F1 + 1);
  } else if (qtKey > 0x20 && qtKey < 0x7F) {
    name = std::string(1, static_cast<char>(qtKey));  // Qt gives letters upper case
  } else {
    // Space (0x20) is left out of the printable range above, so it is found here under its word.
    for (const auto& [key, special] : kSpecialKeys)
      if (key == qtKey) name = special;
  }
  const auto code = KeyCombo::keyCodeNamed(name);
  if (!code) return std::nullopt;
  std::uint32_t flags = 0;
  if (modifiers & Qt::MetaModifier) flags |= KeyCombo::command;
  if (modifiers & Qt::AltModifier) flags |= KeyCombo::option;
  if (modifiers & Qt::ControlModifier) flags |= KeyCombo::control;
  if (modifiers & Qt::ShiftModifier) flags |= KeyCombo::shift;
  return KeyCombo(*code, flags);
}

ShortcutRecorder::ShortcutRecorder(HotkeysModel& model, Uuid id, QWidget* parent)
    : QWidget(parent), model_(model), id_(id) {
  recordButton_ = new PanelChip(QString());
  recordButton_->setMinimumWidth(int(buttonMinimumWidth));
  // A second click while recording cancels it and leaves the combination as it was.
  connect(recordButton_, &QAbstractButton::clicked, this, [this] { isRecording_ ? stop() : start(); });
  clearButton_ = new SymbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Очистить"), clearSymbolPoints,
                                  QFont::Medium);
  clearButton_->setToolTip(QStringLiteral("Убрать сочетание"));
  clearButton_->setColour(Panel::secondary(palette()));
  connect(clearButton_, &QAbstractButton::clicked, this, [this] { model_.setCombo(std::nullopt, id_); });
  hint_ = new QLabel;
  hint_->setFont(Panel::captionFont());
  QPalette hintPalette = hint_->palette();
  hintPalette.setColor(QPalette::WindowText, Panel::orange());
  hint_->setPalette(hintPalette);
  hint_->setAlignment(Qt::AlignRight);
  hint_->setVisible(false);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(int(rowSpacing));
  row->addStretch();
  row->addWidget(recordButton_, 0, Qt::AlignVCenter);
  row->addWidget(clearButton_, 0, Qt::AlignVCenter);
  // The buttons were made without a parent; they become children of this widget, and are deleted
  // with it, once their row joins this layout.
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(int(stackSpacing));
  stack->addLayout(row);
  stack->addWidget(hint_, 0, Qt::AlignRight);

  // Connected after the controls exist, since `reflectModel` uses both buttons. The direct call
  // gives them their first text and state.
  connect(&model_, &HotkeysModel::bindingsChanged, this, &ShortcutRecorder::reflectModel);
  reflectModel();
}

// Without this, the application would keep a recorder's filter role unfinished: `recording_` would
// point to a destroyed object and the model would stay in recording. The model must therefore
// outlive the recorder.
ShortcutRecorder::~ShortcutRecorder() { stop(); }

// Asks `isHidden`, not `isVisible`: the latter is also false when just a parent is not shown,
// which would lose a hint that is set.
QString ShortcutRecorder::hint() const { return hint_->isHidden() ? QString() : hint_->text(); }

// Looked up by id at each call. The result is empty both for a binding without a combination and
// for one that has been removed.
std::optional<KeyCombo> ShortcutRecorder::combo() const {
  for (const auto& binding : model_.bindings())
    if (binding.id == id_) return binding.combo;
  return std::nullopt;
}

void ShortcutRecorder::reflectModel() {
  const auto current = combo();
  const auto label = current ? QString::fromStdString(current->label()) : QString();
  if (isRecording_) {
    recordButton_->setText(QStringLiteral("Нажмите сочетание…"));
    recordButton_->setKind(PanelChip::Kind::selected);
    recordButton_->setToolTip(QStringLiteral("Esc — отменить, Backspace — очистить"));
    recordButton_->setAccessibleName(QStringLiteral("Запись сочетания"));
  } else {
    recordButton_->setText(current ? label : QStringLiteral("Задать"));
    recordButton_->setKind(PanelChip::Kind::plain);
    recordButton_->setToolTip(QStringLiteral("Нажмите, чтобы записать сочетание"));
    recordButton_->setAccessibleName(QStringLiteral("Сочетание"));
  }
  recordButton_->setAccessibleDescription(current ? label : QStringLiteral("Не задано"));
  // Offered just when there is something to clear and no recording is under way.
  clearButton_->setVisible(current && !isRecording_);
}

void ShortcutRecorder::setHint(const QString& text) {
  hint_->setText(text);
  hint_->setVisible(!text.isEmpty());
}

void ShortcutRecorder::start() {
  // The other recorder must stop before the model is told below: its `stop` calls
  // `setRecording(false)`, which afterwards would bring the hotkeys back while this one records.
  if (recording_ && recording_ != this) recording_->stop();
  recording_ = this;
  setHint({});
  isRecording_ = true;
  model_.setRecording(true);
  qApp->installEventFilter(this);
  monitoring_ = true;
  reflectModel();
}

// May be called at any time, also twice or when nothing was started.
void ShortcutRecorder::stop() {
  if (monitoring_) qApp->removeEventFilter(this);
  monitoring_ = false;
  if (recording_ == this) recording_ = nullptr;
  // An idle recorder must not go on: hiding or destroying it would otherwise tell the shared model
  // that recording ended while another recorder is still at it.
  if (!isRecording_) return;
  isRecording_ = false;
  model_.setRecording(false);
  reflectModel();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (!monitoring_) return QWidget::eventFilter(watched, event);
  // Every key-down goes to the recorder and to nothing else: no shortcut, no other control.
  // Taken at its first receiver, the event goes no further, so it is handled once.
  if (event->type() == QEvent::ShortcutOverride) {
    // Qt sends this event before it looks for a matching shortcut. Accepting it makes the key
    // arrive as an ordinary KeyPress, which is handled below.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    handle(static_cast<const QKeyEvent&>(*event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Decides what a key press means, in this order: unknown key, bare Backspace, Delete or Escape,
// refusal, success. An unknown key and a refusal leave recording on, so the user can try again.
void ShortcutRecorder::handle(const QKeyEvent& event) {
  // Masks out other bits such as the keypad's, so that they do not count as a modifier in the test
  // for a bare key.
  const auto modifiers = event.modifiers() & (Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
  const auto candidate = comboOf(event.key(), event.modifiers());
  if (!candidate) return;  // a modifier alone, or a key we have no code for
  // These keys are commands just when pressed bare; with a modifier, as in Ctrl+Backspace, they
  // are candidates like any other key.
  if (modifiers == Qt::NoModifier) {
    if (candidate->keyCode() == deleteKey || candidate->keyCode() == forwardDeleteKey) {
      model_.setCombo(std::nullopt, id_);
      stop();
      return;
    }
    if (candidate->keyCode() == escapeKey) {
      stop();
      return;
    }
  }
  if (!candidate->isAcceptable()) {
    setHint(QStringLiteral("Добавьте Super, Alt или Ctrl"));
    return;
  }
  // The binding's own id is excepted, so pressing the combination it already has is accepted.
  if (model_.owner(*candidate, id_)) {
    setHint(QStringLiteral("Это сочетание уже занято другой командой"));
    return;
  }
  setHint({});
  // Recording ends before the combination is written, because the model registers nothing while
  // recording; in this order the change can take effect at once.
  stop();
  model_.setCombo(*candidate, id_);
}

void ShortcutRecorder::changeEvent(QEvent* event) {
  // The clear button's secondary colour follows the light or dark look.
  if (event->type() == QEvent::PaletteChange) clearButton_->setColour(Panel::secondary(palette()));
  QWidget::changeEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
  // A hidden recorder that went on recording would swallow the whole application's key presses
  // with nothing on screen to show why.
  stop();
  QWidget::hideEvent(event);
}

}  // namespace tarnivox
