/*
 * Draws widgets into images without putting them on a screen, under fixed palettes, so that tests
 * can check pixels. renderViews calls renderWidget once per variant and saves each result,
 * fitToWidth settles a widget's height beforehand, and pixelAt reads a colour back through the
 * ratio the image carries.
 */
#include "Support/ViewTesting.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnivox::testing {

namespace {
QPalette paletteWith(QColor window, QColor text, QColor secondary) {
  QPalette palette;
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase}) {
    palette.setColor(role, window);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, text);
  palette.setColor(QPalette::PlaceholderText, secondary);
  return palette;
}
}  // namespace

QPalette lightPalette() { return paletteWith(QColor(236, 236, 236), QColor(29, 29, 31), QColor(29, 29, 31, 128)); }
QPalette darkPalette() { return paletteWith(QColor(38, 38, 40), QColor(245, 245, 247), QColor(245, 245, 247, 140)); }

QString rendersFolder() { return QStringLiteral(TARNIVOX_RENDERS_DIR); }

QImage renderWidget(QWidget& widget, double ratio, RenderAppearance appearance) {
  const QPalette palette = appearance == RenderAppearance::dark ? darkPalette() : lightPalette();
  widget.setPalette(palette);
  if (!widget.isVisible()) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
  // Layout requests arrive as posted events, so they are delivered and the layout activated before
  // drawing; otherwise children could be drawn at outdated positions.
  QCoreApplication::sendPostedEvents();
  if (widget.layout()) widget.layout()->activate();
  // The image is sized in device pixels: a 100×40 widget at ratio 2 gives 200×80. The ratio set
  // next lets painting keep to the widget's own coordinates.
  QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // DrawChildren without DrawWindowBackground leaves the widget's own background unpainted, so the
  // fill supplies it.
  image.fill(palette.color(QPalette::Window));
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QImage renderViews(QWidget& widget, const QString& name) {
  QDir().mkpath(rendersFolder());
  const auto save = [&](const QImage& image, const QString& suffix) {
    const QString path = rendersFolder() + "/" + name + suffix + ".png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
  };
  save(renderWidget(widget, 1), "@1x");
  save(renderWidget(widget, 2, RenderAppearance::dark), "-dark@2x");
  // Rendered last, so the widget is left in the light palette after the dark pass.
  const QImage light = renderWidget(widget, 2);
  save(light, "@2x");
  return light;
}

void fitToWidth(QWidget& widget, int width) {
  if (!widget.isVisible()) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
  widget.setPalette(lightPalette());
  for (int pass = 0; pass < 4; ++pass) {
    QCoreApplication::sendPostedEvents();
    if (widget.layout()) widget.layout()->activate();
    widget.resize(width, widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height());
  }
}

void retype(QLineEdit& field, const QString& text) {
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClicks(&field, text);
}

QColor pixelAt(const QImage& image, double x, double y) {
  const double ratio = image.devicePixelRatio();
  // At ratio 2 the point (10.5, 4) reads pixel (21, 8); fractions are cut off.
  return image.pixelColor(int(x * ratio), int(y * ratio));
}

}  // namespace tarnivox::testing
