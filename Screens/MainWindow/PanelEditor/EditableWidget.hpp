#pragma once
// One placed widget in the preview of the panel editor: the widget's own block, inert (its
// controls take no pointer), dimmed while it is dragged; a remove button over its top-leading
// corner; and, while a drop would land before it, the insertion mark in the gap before it (left
// of a compact tile, above any other block). The button and the mark stand outside the block's
// bounds, so they live on `overlay` (an ancestor), placed whenever the block moves.
// Assistive technologies see one element named by the widget's title, with the actions "Выше"
// and "Ниже"; the remove button "Убрать" is an element of its own.

#include <functional>

#include <QWidget>

#include "Entities/Panel/PanelWidget.hpp"

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace tarnivox {

class EditableWidget : public QWidget {
  Q_OBJECT

 public:
  // `content` is the widget's block; `overlay` an ancestor of `parent` that holds the button and
  // the mark.
  EditableWidget(PanelWidget widget, QWidget* content, QWidget* overlay, QWidget* parent);
  ~EditableWidget() override;

  std::function<void()> onRemove;
  std::function<void(int offset)> onMove;

  PanelWidget widget() const { return widget_; }
  QWidget* content() const { return content_; }
  QAbstractButton* removeButton() const { return remove_; }
  QWidget* insertionMark() const { return mark_; }
  bool isDragged() const { return dragged_; }
  bool isInsertion() const { return insertion_; }
  void setDragged(bool dragged);
  void setInsertion(bool insertion);
  // The opacity the block is drawn at now.
  double contentOpacity() const;
  // The mark's rectangle in this widget's coordinates.
  QRectF insertionMarkRect() const;
  // Runs `onMove`, as the actions do.
  void shift(int offset) const;

  static inline const QString moveUpAction = QStringLiteral("Выше");
  static inline const QString moveDownAction = QStringLiteral("Ниже");
  static constexpr double draggedOpacity = 0.35;
  static constexpr double markThickness = 3;
  static constexpr double markShift = 5.5;
  static constexpr int removeSize = 22;
  static constexpr double removeSymbolPoints = 10;
  static constexpr double removeFillOpacity = 0.8;
  static constexpr double cornerRadius = 12;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeOverlays();

  PanelWidget widget_;
  QWidget* content_;
  QWidget* overlay_;
  QGraphicsOpacityEffect* dimming_ = nullptr;
  QAbstractButton* remove_;
  QWidget* mark_;
  std::vector<QWidget*> watched_;
  bool dragged_ = false;
  bool insertion_ = false;
};

}  // namespace tarnivox
