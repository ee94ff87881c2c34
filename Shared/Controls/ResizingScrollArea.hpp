#pragma once
// A vertical scroll area that sizes its content to its own width (and at least to its height), and
// lays the content out at every size it gives it, also the one it gives as the window opens.
//
// A scroll area answers its content's resize by measuring the content again; when that happens as
// the content is being shown (the resize it had while hidden arrives just before it counts as
// visible) and the content turns out taller, the second resize is held back as pending and never
// arrives (the content is marked as having no resize pending once the first one is handled), so
// the content's layout keeps the first size: rows whose height follows their width, or that grew
// while the content was hidden, are squeezed until the window is next resized. Here the content is
// told its size as it is shown whenever that is not the size it was last told.

#include <QScrollArea>

namespace tarnivox {

class ResizingScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit ResizingScrollArea(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSize told_;  // the content's size as its last resize event gave it
};

}  // namespace tarnivox
