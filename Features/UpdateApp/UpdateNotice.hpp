#pragma once
// The control panel's chip that announces a version found in the background and offers to
// install it: the download symbol, "Доступно обновление <version>" on at most two lines, and
// "Установить", which starts a manual check. Without a waiting version it shows nothing and
// takes no space.

#include <QRectF>
#include <QWidget>

#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class PanelChip;
class UpdatesModel;

class UpdateNotice : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateNotice(UpdatesModel& model, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  PanelChip* installButton() const { return install_; }

  // Geometry and look, shared by paint and tests.
  static constexpr double fontPoints = 12.5;
  static constexpr double spacing = 12;
  static constexpr double leadingInset = 14;
  static constexpr double trailingInset = 6;
  static constexpr double verticalInset = 5;
  static constexpr double minimumHeight = 38;
  static constexpr double cornerRadius = 19;
  static constexpr double symbolPoints = 17;
  static constexpr double outlineOpacity = 0.12;
  static constexpr double outlineWidth = 1;
  // Where the symbol is drawn within `bounds` (the widget's rectangle).
  static QRectF symbolRect(const QRectF& bounds);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reflectModel();

  UpdatesModel& model_;
  QLabel* label_;
  PanelChip* install_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
