#pragma once
// A slim vertical scroll bar without arrows that lies over the trailing edge of a scroll area
// instead of taking room beside its content: the content keeps the area's whole width. It shows
// only while the content runs past the bottom, and follows and moves the area's own (hidden) bar.

#include <QScrollBar>

class QAbstractScrollArea;

namespace tarnivox {

class OverlayScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  // Lays the bar over `area`, which owns it.
  explicit OverlayScrollBar(QAbstractScrollArea& area);

  static constexpr int width = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QAbstractScrollArea& area_;
};

}  // namespace tarnivox
