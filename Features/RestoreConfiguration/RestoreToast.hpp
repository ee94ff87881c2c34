#pragma once
// The notice after a remembered configuration was restored: one capsule with the restore
// symbol, "Настройки восстановлены: " and what was restored, "Отменить" (undo) and a close
// button. It comes in from the top edge with a fade while the model holds a restore, goes out
// the same way, and shows nothing otherwise.

#include <functional>

#include <QWidget>

#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class PanelChip;
class RestoreModel;
class SymbolButton;
class TransitionBox;

class RestoreToast : public QWidget {
  Q_OBJECT

 public:
  // How the notice starts: in or out as the model stands (a restore held already is shown at
  // once), or out, coming in for the restore just made.
  enum class Start { asTheModelStands, comingIn };

  explicit RestoreToast(RestoreModel& model, QWidget* parent = nullptr, Start start = Start::asTheModelStands);

  // Makes the notice in `parent` once the model first holds a restore (at once, shown, when it
  // holds one now; coming in when one is made later), and hands it to `made`; a view that never
  // sees a restore makes none. Nothing is made once `parent` has gone.
  static void makeWhenRestored(RestoreModel& model, QWidget& parent, std::function<void(RestoreToast&)> made);

  QLabel* message() const { return message_; }
  PanelChip* undoButton() const { return undo_; }
  SymbolButton* closeButton() const { return close_; }
  TransitionBox* box() const { return box_; }

  static QString text(const QString& summary) { return QStringLiteral("Настройки восстановлены: ") + summary; }

  static constexpr double fontPoints = 12.5;
  static constexpr double symbolPoints = 14;
  static constexpr int itemSpacing = 12;
  static constexpr int leadingInset = 14;
  static constexpr int trailingInset = 6;
  static constexpr int verticalInset = 5;
  static constexpr int closeSpacing = 6;
  static constexpr int minimumRowHeight = 38;
  static constexpr double cornerRadius = 19;
  static constexpr double borderOpacity = 0.12;
  static constexpr double shadowOpacity = 0.3;
  static constexpr double shadowRadius = 10;
  static constexpr double shadowOffset = 4;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void reflectModel();

  RestoreModel& model_;
  QLabel* message_;
  PanelChip* undo_;
  SymbolButton* close_;
  TransitionBox* box_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
