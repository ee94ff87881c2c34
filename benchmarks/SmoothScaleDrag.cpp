// One step of a drag along the smooth-scale slider: the position snapped to a width, the readout
// and the preview desktop updated, and the slider row painted again, as on every pointer move.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/ToggleHiDPI/SmoothScaleSlider.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Shared/Controls/ReleaseTuneSlider.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_SmoothScaleDrag";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// Argument: the device pixel ratio of the paint.
void DragStep(benchmark::State& state) {
  application();
  const int ratio = int(state.range(0));
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGVirtualDisplayBridge bridge(desk);
  CGDisplayRepository repository(desk);
  MemorySettingsStore defaults;
  VirtualClock clock;
  HiDPIModel model(bridge, repository, defaults, clock);
  tarnivox::Display office;
  for (const auto& display : repository.displays())
    if (display.id() == 3) office = display;
  const std::vector<ResolutionGroup> groups{{1920, 1080, false, {}}};
  SmoothScaleSlider slider(&model, nullptr, office, groups, 1920);
  slider.setAttribute(Qt::WA_DontShowOnScreen);
  slider.resize(480, 80);
  slider.show();
  QImage image(slider.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // Positions across the range, between and onto the familiar widths.
  const double positions[] = {1010, 1090, 1290, 1437, 1700, 1925, 2200, 2570, 3100, 3700};
  std::size_t step = 0;
  for (auto _ : state) {
    slider.slider()->write(positions[step++ % std::size(positions)]);
    QPainter painter(&image);
    slider.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["width"] = double(slider.shownWidth());
}
BENCHMARK(DragStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
