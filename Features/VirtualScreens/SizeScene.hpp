#pragma once
// The onboarding's preview of a screen size: the invisible screen's outline at 3/64 of the
// pixel size, the size written over it and "HiDPI" below for sharp sizes. A new size is taken
// with a spring when motion is wanted, the outline resizing and the digits rolling upwards; at
// once otherwise.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class NumericText;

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
  // The rolling "width×height" line.
  NumericText& sizeText() const { return *sizeText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where the size line and the "HiDPI" line go: one centred stack.
  QRectF sizeLine() const;
  void placeSizeText();

  Preset preset_;
  NumericText* sizeText_ = nullptr;
  int changes_ = 0;  // every change rolls upwards: the text counts these
  AnimatedValue width_;
  AnimatedValue height_;
};

}  // namespace tarnivox
