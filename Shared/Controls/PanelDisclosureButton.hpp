#pragma once
// The small chevron beside a section title that opens and closes the section. The caller
// owns the expanded state: a click emits expandedChanged with the new value, and the caller
// may animate what it shows.

#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class PanelDisclosureButton : public LiteralButton {
  Q_OBJECT
  Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

 public:
  explicit PanelDisclosureButton(QWidget* parent = nullptr);

  bool isExpanded() const { return isChecked(); }
  void setExpanded(bool expanded) { setChecked(expanded); }

  QSize sizeHint() const override { return QSize(22, 24); }

 signals:
  void expandedChanged(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void describe();
};

}  // namespace tarnivox
