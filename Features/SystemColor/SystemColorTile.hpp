#pragma once
// A compact control panel tile for Night Shift, True Tone or grayscale: a round symbol badge and
// the title on a card; a click switches the setting. Hidden while the system does not offer it.

#include <optional>

#include <QAbstractButton>

#include "Entities/Panel/PanelWidget.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class SystemColorModel;

class SystemColorTile : public QAbstractButton {
  Q_OBJECT

 public:
  SystemColorTile(PanelWidget widget, SystemColorModel& model, QWidget* parent = nullptr);

  PanelWidget widget() const { return widget_; }
  // The setting as shown; nothing while the tile is hidden.
  std::optional<bool> state() const;
  QString symbol() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double minimumHeight = 40;
  static constexpr double horizontalInset = 7;
  static constexpr double spacing = 7;
  static constexpr double badgeSize = 26;
  static constexpr double symbolPoints = 12;
  static constexpr double titlePoints = 12;
  static constexpr double smallestTitleScale = 0.8;
  static constexpr double cornerRadius = 14;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void reflectModel();
  void switchSetting();

  PanelWidget widget_;
  SystemColorModel& model_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
