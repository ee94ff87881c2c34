#pragma once
// The capsule chip that stands for one value in a rule sentence (a display, an application, a
// preset, a command) and for one action in the integrations list: a symbol, or an application's
// image in its place, and a one-line label, 24 points high like the words around it. A tint
// colours the text and symbol over a pale wash of itself; without one the chip is primary text
// over a faint neutral capsule. Clicks pass through to what holds it.

#include <optional>
#include <string>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tarnivox {

class RuleToken : public QWidget {
  Q_OBJECT

 public:
  RuleToken(std::optional<QPixmap> icon, std::string systemImage, std::optional<QColor> tint, QString label,
            QWidget* parent = nullptr);

  // A label that sets a font of its own (a command in monospaced type) keeps it.
  void setLabelFont(const QFont& font);

  const QString& label() const { return label_; }
  bool hasIcon() const { return icon_.has_value(); }

  // The colours the chip paints with in `palette`: text and symbol, and the capsule's fill.
  struct Look {
    QColor foreground;
    QColor fill;
  };
  Look look(const QPalette& palette) const;
  // Where the icon or symbol goes, and where the label goes, within `rect` (the chip).
  QRectF iconRect(const QRectF& rect) const;
  QRectF labelRect(const QRectF& rect) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int chipHeight = 24;
  static constexpr double horizontalPadding = 9;
  static constexpr double spacing = 5;
  static constexpr double iconSide = 16;
  static constexpr double symbolPoints = 11;
  static constexpr double labelPoints = 12.5;
  static constexpr double tintFillOpacity = 0.14;
  static constexpr double plainFillOpacity = 0.08;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double iconWidth() const;

  std::optional<QPixmap> icon_;
  std::string systemImage_;
  std::optional<QColor> tint_;
  QString label_;
  QFont font_;
};

}  // namespace tarnivox
