#pragma once
// The card in which the user chooses what one display's brightness follows: nothing, the
// built-in display or an ambient-light sensor, and while it follows, an offset. Displays
// linked by brightness sync share one follow setting, held by their lead display; the card
// reads and writes that one. It hides itself while the display cannot follow anything.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Controls/LiteralButton.hpp"
#include <QColor>
#include <QWidget>

#include "Entities/Brightness/AmbientSensor.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QGridLayout;
class QLabel;

namespace tarnivox {

class BrightnessModel;
class BrightnessSyncModel;
class TransitionBox;
class TuneSlider;

// One source choice: a tinted plate with symbols and a caption under it.
class SourceTile : public LiteralButton {
  Q_OBJECT

 public:
  SourceTile(const QString& title, QColor tint, std::vector<std::string> symbols, bool isOn,
             QWidget* parent = nullptr);

  bool isOn() const { return isChecked(); }
  // Shows another source, or the same one in another state.
  void present(const QString& title, QColor tint, std::vector<std::string> symbols, bool isOn);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double plateHeight = 46;
  static constexpr double plateRadius = 9;
  static constexpr double spacing = 5;
  static constexpr double symbolPoints = 15;
  static constexpr double arrowPoints = 9;
  static constexpr double titlePoints = 11.5;
  // The fill of a plate that is not chosen: the primary colour at this opacity, more while hovered.
  static constexpr double offFill = 0.08;
  static constexpr double offHoverFill = 0.12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor tint_;
  std::vector<std::string> symbols_;  // "arrow.right" is drawn small, as the arrow between the others
  bool hovered_ = false;
};

class BrightnessFollowControls : public QWidget {
  Q_OBJECT

 public:
  BrightnessFollowControls(DisplayID display, BrightnessModel& brightness, BrightnessSyncModel& model,
                           QWidget* parent = nullptr);

  const std::vector<SourceTile*>& tiles() const { return tiles_; }
  TuneSlider* offsetSlider() const { return offset_; }
  QLabel* syncedCaption() const { return syncedCaption_; }
  // The boxes that bring the offset slider and the caption in and out.
  TransitionBox* offsetBox() const { return offsetBox_; }
  TransitionBox* syncedCaptionBox() const { return syncedCaptionBox_; }
  // The grid's help text for the current source.
  QString caption() const;

  static constexpr double tileMinimumWidth = 104;
  static constexpr int tileSpacing = 8;
  // How the card changes when the display starts or stops following (none with reduced motion).
  static constexpr double followResponse = 0.2;
  static constexpr double followDamping = 0.85;

  // A signed whole percentage: "+12 %", "−5 %", "0 %".
  static QString offsetText(double offset);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Source {
    QString title;
    QColor tint;
    std::vector<std::string> symbols;
    bool isOn;
    std::function<void()> action;
  };
  std::vector<Source> sources();
  QString title(const AmbientSensor& sensor) const;
  DisplayID lead() const;
  void follow(std::optional<std::string> sensorID);
  void applyLevel();
  void reflectModel();
  void placeTiles();

  DisplayID display_;
  BrightnessModel& brightness_;
  BrightnessSyncModel& model_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  std::vector<SourceTile*> tiles_;
  std::vector<std::function<void()>> actions_;  // what each tile does, by position
  TuneSlider* offset_;
  QLabel* syncedCaption_;
  TransitionBox* offsetBox_;
  TransitionBox* syncedCaptionBox_;
  int columns_ = 0;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
