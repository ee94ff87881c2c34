// Pictures of a scene's pieces: at rest a copy is what painting the piece there gives, frames in
// between scale the pictures made without making more, and a new ratio or palette makes them again.
#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <gtest/gtest.h>

#include "Shared/Animation/FramePainting.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// A piece with a soft shadow, an outline and a hole, in the palette's text colour: it shows
// a misplaced, misscaled or stale picture at once.
void paintPiece(QPainter& painter, const QColor& colour) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(-20, -12, 40, 24), 6, 6);
  painter.fillPath(shape.translated(0, 3), QColor(0, 0, 0, 40));
  painter.fillPath(shape, colour);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawEllipse(QPointF(0, 0), 5.5, 5.5);
}
const QRectF pieceBox(-22, -14, 44, 32);

QImage canvas(double ratio) {
  QImage image(QSize(120, 80) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(230, 231, 233));
  return image;
}

// The piece painted as shapes at `origin` and `scale`.
QImage painted(double ratio, QPointF origin, double scale, double opacity, const QColor& colour) {
  QImage image = canvas(ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity);
  // Shapes at an opacity are drawn one over another as a group: into a layer, then at the opacity.
  QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter inner(&layer);
    inner.setRenderHint(QPainter::Antialiasing);
    inner.translate(origin);
    inner.scale(scale, scale);
    paintPiece(inner, colour);
  }
  painter.drawImage(QPointF(0, 0), layer);
  return image;
}

QImage drawn(PiecePicture& piece, const QWidget& widget, double ratio, QPointF origin, double scale, double opacity,
             bool exact) {
  QImage image = canvas(ratio);
  QPainter painter(&image);
  painter.setOpacity(opacity);
  piece.draw(painter, widget, origin, scale, ratio, exact);
  return image;
}

// The largest difference of a channel between two images, and the share of pixels that differ
// by more than `tolerance`.
struct Difference {
  int largest = 0;
  double share = 0;
};
Difference difference(const QImage& a, const QImage& b, int tolerance) {
  Difference out;
  int beyond = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      out.largest = std::max(out.largest, d);
      beyond += d > tolerance;
    }
  out.share = double(beyond) / (a.width() * a.height());
  return out;
}

class PiecePictures : public ::testing::Test {
 protected:
  QColor colour() const { return widget.palette().color(QPalette::WindowText); }
  PiecePicture piece{pieceBox, [this](QPainter& painter) { paintPiece(painter, colour()); }};
  QWidget widget;
};

TEST_F(PiecePictures, AtRestACopyIsThePiecePaintedThere) {
  struct Case {
    double ratio;
    QPointF origin;
    double scale;
    double opacity;
  };
  for (const Case& c : {Case{1, {40, 30}, 1, 1}, Case{1, {40.5, 30.25}, 1, 1}, Case{2, {40.25, 30.75}, 1, 1},
                        Case{1.5, {61.3, 40}, 1, 1}, Case{2, {50, 40}, 1.3, 1}, Case{1, {50.5, 40}, 0.6, 0.7}}) {
    SCOPED_TRACE(::testing::Message() << c.ratio << "× at " << c.origin.x() << "," << c.origin.y() << " scale "
                                      << c.scale << " opacity " << c.opacity);
    const QImage want = painted(c.ratio, c.origin, c.scale, c.opacity, colour());
    const QImage got = drawn(piece, widget, c.ratio, c.origin, c.scale, c.opacity, true);
    const Difference d = difference(want, got, 0);
    EXPECT_LE(d.largest, 2) << "no more than rounding apart";
  }
}

TEST_F(PiecePictures, FramesBetweenRestsScaleThePicturesMadeAndMakeNoMore) {
  const double ratio = 2;
  drawn(piece, widget, ratio, {60, 40}, 1, 1, true);
  drawn(piece, widget, ratio, {60, 40}, 1.3, 1, true);
  const int made = piece.builds();
  EXPECT_EQ(made, 2);
  for (const double scale : {1.02, 1.1, 1.17, 1.25, 1.31, 0.9}) {
    const QImage want = painted(ratio, {60.3, 40.6}, scale, 1, colour());
    const QImage got = drawn(piece, widget, ratio, {60.3, 40.6}, scale, 1, false);
    // A scaled picture is a little softer than the shapes, nowhere else.
    const Difference d = difference(want, got, 40);
    EXPECT_LT(d.share, 0.01) << scale << ": the piece is not where the shapes would be, or not as large";
  }
  EXPECT_EQ(piece.builds(), made) << "a frame between rests made a picture";
  // Back at rest: the pictures made are copied again.
  drawn(piece, widget, ratio, {60, 40}, 1, 1, true);
  drawn(piece, widget, ratio, {60, 40}, 1.3, 1, true);
  EXPECT_EQ(piece.builds(), made);
}

TEST_F(PiecePictures, ANewRatioOrPaletteMakesThePictureAgainSoNothingStaleShows) {
  drawn(piece, widget, 1, {40, 30}, 1, 1, true);
  drawn(piece, widget, 1, {40, 30}, 1, 1, true);
  EXPECT_EQ(piece.builds(), 1);
  drawn(piece, widget, 2, {40, 30}, 1, 1, true);
  EXPECT_EQ(piece.builds(), 2) << "a new ratio";
  widget.setPalette(testing::darkPalette());
  const QImage dark = drawn(piece, widget, 2, {40, 30}, 1, 1, true);
  EXPECT_EQ(piece.builds(), 3) << "a new palette";
  EXPECT_LE(difference(painted(2, {40, 30}, 1, 1, colour()), dark, 0).largest, 2) << "the dark palette's colour";
  piece.reset();
  drawn(piece, widget, 2, {40, 30}, 1, 1, true);
  EXPECT_EQ(piece.builds(), 4) << "after a reset";
}

}  // namespace
}  // namespace tarnivox
