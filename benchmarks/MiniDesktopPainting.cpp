// The smooth-scale preview repaints its miniature desktop on every step of a drag: building
// the picture and painting it at 96 × 54 points must stay far below one frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "Shared/Controls/MiniDesktop.hpp"

namespace {

// Argument: the device pixel ratio of the preview.
void PaintAt96By54Points(benchmark::State& state) {
  const int ratio = int(state.range(0));
  const QSizeF canvas(96, 54);
  QImage image((canvas * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A drag across the scales a 1920 × 1080 panel offers, from large text to more space.
  const double widths[] = {1280, 1504, 1680, 1920, 2048, 2304, 2560, 3008};
  std::size_t step = 0;
  for (auto _ : state) {
    const double width = widths[step++ % std::size(widths)];
    QPainter painter(&image);
    tarnivox::MiniDesktop::paint(
        painter, tarnivox::MiniDesktop::picture({width, width * 9 / 16}, canvas, tarnivox::Panel::Appearance::light));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(PaintAt96By54Points)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
