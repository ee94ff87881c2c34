#pragma once
// Sets, replaces or clears the combination of one hotkey binding. While it records, every key
// press of the application comes here and nowhere else, and the model registers no hotkey, so
// that bound combinations reach it too. A combination needs ⌘, ⌥ or ⌃ (a function key alone
// will do) and must not be another binding's; a refusal is explained under the button. Escape
// ends recording as it was, Delete clears the combination; leaving the screen ends recording.
// Only one recorder records at a time: starting one stops any other.

#include <optional>

#include <QWidget>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Hotkey/KeyCombo.hpp"

class QKeyEvent;
class QLabel;

namespace tarnivox {

class HotkeysModel;
class PanelChip;
class SymbolButton;

class ShortcutRecorder : public QWidget {
  Q_OBJECT

 public:
  ShortcutRecorder(HotkeysModel& model, Uuid id, QWidget* parent = nullptr);
  ~ShortcutRecorder() override;

  bool isRecording() const { return isRecording_; }
  // The refusal shown under the button; empty when there is none.
  QString hint() const;
  PanelChip* recordButton() const { return recordButton_; }
  SymbolButton* clearButton() const { return clearButton_; }

  // The combination of a key press: Qt's Meta is ⌘, Alt ⌥, Control ⌃; nothing for a key
  // without a key code of ours (a modifier alone, a key of another layout).
  static std::optional<KeyCombo> comboOf(int qtKey, Qt::KeyboardModifiers modifiers);

  static constexpr double buttonMinimumWidth = 120;
  static constexpr std::uint32_t deleteKey = 51;
  static constexpr std::uint32_t forwardDeleteKey = 117;
  static constexpr std::uint32_t escapeKey = 53;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::optional<KeyCombo> combo() const;
  void start();
  void stop();
  void handle(const QKeyEvent& event);
  void setHint(const QString& text);
  void reflectModel();

  // The recorder that records now, if any.
  static inline ShortcutRecorder* recording_ = nullptr;

  HotkeysModel& model_;
  Uuid id_;
  bool isRecording_ = false;
  bool monitoring_ = false;
  PanelChip* recordButton_;
  SymbolButton* clearButton_;
  QLabel* hint_;
};

}  // namespace tarnivox
