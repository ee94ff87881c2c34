#pragma once
// The four rotations of one display as segments, the keep-or-revert banner while a rotation
// chosen here waits for the user, and the last failure. Shows nothing without a model or for a
// display that cannot be rotated.

#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/ConfirmChangeLines.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class PanelChip;
class RotationModel;

class RotationPicker : public QWidget {
  Q_OBJECT

 public:
  // `banner`: the keep-or-revert question's shape (stacked in a narrow column).
  RotationPicker(DisplayID display, RotationModel* model, QWidget* parent = nullptr,
                 ConfirmChange::Shape banner = ConfirmChange::Shape::row);

  const std::vector<PanelChip*>& segments() const { return segments_; }
  ConfirmChange* banner() const { return confirm_.banner; }
  SymbolCaption* errorLine() const { return confirm_.error; }

  static constexpr int spacing = 6;
  static constexpr int segmentSpacing = 2;
  static constexpr int segmentInset = 2;
  static constexpr double trackOpacity = 0.08;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reflectModel();

  DisplayID display_;
  QPointer<RotationModel> model_;
  SelfHiding hiding_{*this};
  QWidget* track_ = nullptr;
  std::vector<PanelChip*> segments_;
  ConfirmChangeLines confirm_;
};

}  // namespace tarnivox
