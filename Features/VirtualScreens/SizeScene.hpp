#pragma once
// The onboarding's preview of a screen size: the invisible screen's outline at 3/64 of the
// pixel size, the size written over it and "HiDPI" below for sharp sizes. A new size is taken
// with a spring when motion is wanted, at once otherwise.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class SizeScene : public QWidget {
  Q_OBJECT

 public:
  struct Preset {
    int width = 0;
    int height = 0;
    bool hiDPI = false;
    bool operator==(const Preset&) const = default;
  };

  explicit SizeScene(Preset preset, QWidget* parent = nullptr);

  // The outline's size for a preset: 60 points per 1280 pixels of width, at the preset's shape.
  static QSizeF previewSize(const Preset& preset);

  const Preset& preset() const { return preset_; }
  void setPreset(const Preset& preset, bool animated);
  // The outline as drawn now.
  QSizeF shownSize() const { return {width_.value(), height_.value()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Preset preset_;
  AnimatedValue width_;
  AnimatedValue height_;
};

}  // namespace tarnivox
