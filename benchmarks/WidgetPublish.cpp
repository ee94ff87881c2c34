// What a publish of the widget snapshot costs with 8 displays and 50 presets: building the
// snapshot, comparing it with the last one written, and, when it changed, writing the file
// atomically. Run: build/release/benchmarks/bench_WidgetPublish
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "Platform/Widgets/WidgetStore.hpp"

namespace tarnivox {
namespace {

WidgetSnapshot makeSnapshot(double level) {
  WidgetSnapshot snapshot;
  for (int display = 0; display < 8; ++display)
    snapshot.displays.push_back({"4268-" + std::to_string(16816 + display) + "-1112687436",
                                 "Монитор " + std::to_string(display + 1), WidgetSnapshot::roundedLevel(level),
                                 display == 3});
  for (int preset = 0; preset < 50; ++preset) snapshot.presets.push_back({Uuid::random(), "Пресет " + std::to_string(preset)});
  snapshot.activePresetID = snapshot.presets[7].id;
  snapshot.extraBrightness = false;
  return snapshot;
}

// A republish that finds nothing changed: built and compared, nothing written.
void BM_PublishUnchanged(benchmark::State& state) {
  const auto published = makeSnapshot(0.5);
  for (auto _ : state) {
    auto snapshot = published;
    snapshot.displays[0].brightness = WidgetSnapshot::roundedLevel(0.501);
    benchmark::DoNotOptimize(snapshot == published);
  }
}
BENCHMARK(BM_PublishUnchanged);

// A publish that writes: encoded and saved atomically into a folder of its own.
void BM_PublishWritten(benchmark::State& state) {
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("AppGroup/widgets.json").toStdString();
  auto snapshot = makeSnapshot(0.5);
  double level = 0.0;
  for (auto _ : state) {
    level = level >= 1.0 ? 0.0 : level + 0.01;
    snapshot.displays[0].brightness = WidgetSnapshot::roundedLevel(level);
    WidgetStore::save(snapshot, file);
  }
  state.counters["bytes"] = static_cast<double>(snapshot.encoded().size());
}
BENCHMARK(BM_PublishWritten);

// Reading it back, as the widgets do on every query.
void BM_Load(benchmark::State& state) {
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("AppGroup/widgets.json").toStdString();
  WidgetStore::save(makeSnapshot(0.5), file);
  for (auto _ : state) benchmark::DoNotOptimize(WidgetStore::load(file));
}
BENCHMARK(BM_Load);

}  // namespace
}  // namespace tarnivox
