#pragma once
// The header of one display's section in the preset editor: a miniature of the display as the
// preset leaves it, the display's name and what the preset sets on it, and the mark of
// inclusion. A click takes the display into the preset or leaves it out.

#include <optional>
#include <string>

#include <QAbstractButton>
#include <QString>

#include "Entities/Preset/DisplaySettings.hpp"

class QLabel;

namespace tarnivox {

class PresetSectionHeader : public QAbstractButton {
  Q_OBJECT

 public:
  PresetSectionHeader(const QString& title, bool hasDisplay, QWidget* parent = nullptr);

  // The settings the preset holds for the display, absent while it is left out.
  void setSettings(std::optional<DisplaySettings> settings);
  bool isIncluded() const { return settings_.has_value(); }
  QLabel* title() const { return title_; }
  QLabel* summary() const { return summary_; }
  // The miniature's parts, as drawn: the cover's opacity, the mode badge, the whole opacity.
  double dim() const;
  std::optional<QString> badge() const;
  double previewOpacity() const { return settings_ ? 1.0 : 0.5; }
  bool hasBoostBorder() const { return settings_ && settings_->xdrBoost && *settings_->xdrBoost > 0; }

  static constexpr int spacing = 12;
  static constexpr double previewWidth = 104;
  static constexpr double previewHeight = 104.0 * 37.0 / 58.0;
  static constexpr double previewRadius = 7;
  static constexpr double markPoints = 18;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintPreview(QPainter& painter, const QRectF& frame) const;

  bool hasDisplay_;
  std::optional<DisplaySettings> settings_;
  QWidget* preview_;
  QLabel* title_;
  QLabel* summary_;
};

}  // namespace tarnivox
