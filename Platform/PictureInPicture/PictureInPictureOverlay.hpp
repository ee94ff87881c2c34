#pragma once
// What a picture-in-picture window shows over its picture: the strip of round icon buttons at
// the bottom, the crop editor while cropping, or the notice of a stopped capture with a link to
// the capture settings; and, apart, the badge that takes clicks back while they pass through.
// Every action becomes one command handed to the state's `perform`; the overlay writes only
// `isOverControls` (and the crop editor the selection). Changes of the controls' visibility fade
// in 0.25 s and the switch to and from cropping springs, unless motion is reduced.

#include <QAbstractButton>
#include <QWidget>

#include <functional>

#include "Shared/Animation/AnimatedValue.hpp"

class QLabel;

namespace tarnivox {

class PictureInPictureState;
class URLOpener;
class CropEditor;
class CapsuleSlider;

// A round icon button of the strip: the symbol at 13 points in a 28-point circle, tinted with
// the accent colour while on; its title is its accessible name and tooltip.
class StripButton : public QAbstractButton {
 public:
  StripButton(const QString& symbol, const QString& title, QWidget* parent);
  void setSymbol(const QString& symbol);
  // Tinted with the accent colour while on; `selected` also gives the selected trait.
  void setOn(bool on, bool selected = true);
  bool isOn() const { return on_; }
  QString symbol() const { return symbol_; }
  // How much of the button shows (the strip's fade); fully by default.
  std::function<double()> fade = [] { return 1.0; };
  QSize sizeHint() const override { return {28, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  QString symbol_;
  bool on_ = false;
};

class PictureInPictureOverlay : public QWidget {
 public:
  static constexpr const char* screenRecordingSettings =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

  PictureInPictureOverlay(PictureInPictureState& state, URLOpener* urlOpener, QWidget* parent = nullptr);
  ~PictureInPictureOverlay() override;

  // What is shown now (tests read them).
  QWidget* strip() const { return strip_; }
  QWidget* failureNotice() const { return failure_; }
  // The crop editor while cropping; one on its way out after cropping is no longer it.
  CropEditor* cropEditor() const { return crop_; }
  // 0 shows the strip, 1 the crop editor; between them while the switch springs.
  double cropSwitch() const { return cropSwitch_.value(); }
  QWidget* opacityPopover() const { return popover_; }
  // The strip's items as shown, left to right: each button's title, "|" for the separator.
  QStringList items() const;
  StripButton* item(const QString& title) const;
  // The full-screen menu's entries chosen as the user would.
  void chooseFullScreenTarget(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reflect();
  void reflectStrip();
  void place();
  void toggleOpacity();
  void takeClicks(bool takes);
  void cropSwitchFrame();
  // How much of the strip shows: its own fade, less the crop editor's share.
  double stripFade() const;

  PictureInPictureState& state_;
  URLOpener* urlOpener_;
  QWidget* strip_;
  std::vector<StripButton*> buttons_;  // in strip order
  QWidget* separator_;
  QWidget* failure_;
  QLabel* failureText_;
  CropEditor* crop_ = nullptr;
  QWidget* popover_ = nullptr;
  CapsuleSlider* opacitySlider_ = nullptr;
  QLabel* opacityText_ = nullptr;
  AnimatedValue reveal_;
  CropEditor* leavingCrop_ = nullptr;  // fading out after cropping ended
  AnimatedValue cropSwitch_;
};

// The button of the small window shown while clicks pass through: a click takes them back.
class PassesClicksBadge : public QWidget {
 public:
  PassesClicksBadge(std::function<void()> action, QWidget* parent = nullptr);
  StripButton* button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StripButton* button_;
};

}  // namespace tarnivox
