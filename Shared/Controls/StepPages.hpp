#pragma once
// The pages of a stepped explanation in one place, one shown at a time. A change of page with
// motion blurs, shrinks and fades the page that goes over the one that comes, which sharpens,
// grows into place and fades in; without motion the new page simply stands there. Each page's
// change effect is a blur effect named "pageChange" (its drawn scale kept as the property
// "scale"); the picture of the page that goes is a child named "leavingPage". Assistive
// technologies see the pages as a group that is busy while a change runs.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"

class QStackedLayout;

namespace tarnivox {

class StepPages : public QWidget {
  Q_OBJECT

 public:
  explicit StepPages(Motion motion, QWidget* parent = nullptr);

  // Takes ownership of `page`, placed after the pages already there.
  void addPage(QWidget* page);
  int count() const;
  QWidget* page(int index) const;
  int current() const;
  // Shows page `index`; an index outside the pages is ignored.
  void setCurrent(int index, bool animated);
  // 0 as a change starts, 1 once the new page stands alone.
  double presence() const { return presence_.value(); }
  // Whether a change of page is under way.
  bool isChanging() const { return presence_.isRunning(); }

 private:
  void apply();

  Motion motion_;
  QStackedLayout* stack_ = nullptr;
  QWidget* leaving_ = nullptr;
  AnimatedValue presence_;
  bool changing_ = false;
};

}  // namespace tarnivox
