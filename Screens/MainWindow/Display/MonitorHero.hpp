#pragma once
// The head of the information tab: the display drawn to scale beside a 27-inch reference, its
// diagonal, pixel density and panel pixels, and fact capsules (the application's own virtual
// screen, maker, product, year). `drawing` is the list of shapes the widget paints, in paint
// order, so tests read the geometry without pixels.

#include <optional>
#include <vector>

#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Entities/Common/PixelSize.hpp"
#include "Entities/Display/DisplayHardwareInfo.hpp"

namespace tarnivox {

class MonitorHero : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    bool isBuiltIn = false;
    bool isVirtual = false;
    std::optional<QSizeF> sizeMM;
    std::optional<PixelSize> pixels;
    std::optional<DisplayHardwareInfo> info;
  };

  struct Figure {
    QString title;
    QString value;
    friend bool operator==(const Figure&, const Figure&) = default;
  };

  struct Shape {
    enum class Kind { outline, plate, neck, foot, bezel, screen, diagonal, widthLabel, heightLabel };
    enum class Ink { primary, white, bezel, stand, screen, secondary };
    Kind kind;
    QRectF rect;       // for a label: the point its text is placed at, as a zero-size rectangle
    Ink ink = Ink::primary;
    bool dashed = false;
    QString text;      // labels and the outline's "27″"
  };

  explicit MonitorHero(Input input, QWidget* parent = nullptr);

  const Input& input() const { return input_; }

  // A size with a width or height of 0 or less counts as missing.
  static std::optional<QSizeF> usableSize(const Input& input);
  static std::optional<double> diagonal(const Input& input);
  static std::optional<int> ppi(const Input& input);
  // "Диагональ", "пикселей на дюйм", "Пикселей на панели", each where known.
  static std::vector<Figure> figures(const Input& input, const QLocale& locale = QLocale());
  static QStringList facts(const Input& input);
  // Nothing without a size and without pixels.
  static std::vector<Shape> drawing(const Input& input, QSizeF canvas, const QLocale& locale = QLocale());

  static constexpr QSizeF drawingSize{280, 176};
  static constexpr QSizeF referenceMM{598, 336};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Input input_;
  QWidget* drawing_ = nullptr;
};

}  // namespace tarnivox
