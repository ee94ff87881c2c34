#pragma once
// The frame of a whole main-window page: a vertical scroll area holding the header (a 22-point
// title, the subtitle under it, the actions at the trailing end) and then the page's content.

#include <QString>

#include "Shared/Controls/ResizingScrollArea.hpp"

class QLabel;

namespace tarnivox {

class PageScaffold : public ResizingScrollArea {
  Q_OBJECT

 public:
  PageScaffold(const QString& title, const QString& subtitle, QWidget* actions, QWidget* content,
               QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }

  static constexpr int horizontalPadding = 24;
  static constexpr int topPadding = 10;
  static constexpr int bottomPadding = 20;
  static constexpr int spacing = 10;

 private:
  QLabel* title_;
  QLabel* subtitle_;
};

}  // namespace tarnivox
