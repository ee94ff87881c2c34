#pragma once
// Shows and hides one piece of a view with a transition: a fade, and, when asked, a move in
// from the top edge. While it runs the box's height follows the content in or out, so the
// layout around it opens and closes with it; once out, the box is hidden.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QGraphicsOpacityEffect;

namespace tarnivox {

class TransitionBox : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `content`; starts out without a transition, shown or not.
  TransitionBox(QWidget* content, bool movesFromTop, Motion motion, bool shown, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // Where the transition is going: true while in or coming in.
  bool isShown() const { return reveal_.target() > 0; }
  void setShown(bool shown);
  // 0 out, 1 in.
  double reveal() const { return reveal_.value(); }
  // Whether the box shows anything: while in, coming in or on its way out.
  bool isPresent() const { return !hiding_.isHiding(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // A content whose height follows its width (wrapped text) gives the box the same.
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 signals:
  // The box has gone out and hidden itself.
  void wentOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void frame();
  int contentHeight(int width) const;

  QWidget* content_;
  bool movesFromTop_;
  Motion motion_;
  QGraphicsOpacityEffect* fade_ = nullptr;  // only while the transition runs
  SelfHiding hiding_{*this};
  AnimatedValue reveal_;
};

}  // namespace tarnivox
