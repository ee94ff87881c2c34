// Reading ".cube" files of 65³ and 129³ rows: time, and the peak heap the parse needs beyond
// the text itself (it should stay at the size of the table).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Entities/VideoFilter/LUT3D.hpp"

namespace {

// The replaced operators at the end of the file update both totals from whichever thread
// allocates, hence the atomics. They count the bytes requested, without the headers.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size in front so that the live total can be kept.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  // The atomic += yields the new total, including this block.
  const std::size_t live = liveBytes += size;
  std::size_t peak = peakBytes.load();
  // A failed exchange reloads `peak`, so the loop ends once this total is stored or another thread
  // has recorded one at least as high.
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return block + kHeader;
}

// Deleting null is legal and has no header to read. Otherwise the size is read before the block is
// freed.
void release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  liveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Red varies fastest, then green, then blue. Size 65 gives `last` = 64, so each channel's index
// runs from 0 to 64/64, and 274,625 rows follow the header.
std::string cubeText(int size) {
  std::string text = "# benchmark table\nTITLE \"Warm\"\nLUT_3D_SIZE " + std::to_string(size) + "\n";
  char row[80];
  const double last = size - 1;
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        std::snprintf(row, sizeof row, "%.6f %.6f %.6f\n", r / last, g / last * 0.97, b / last * 0.9);
        text += row;
      }
  return text;
}

void ParseCube(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string text = cubeText(size);
  std::size_t parsePeak = 0;
  for (auto _ : state) {
    // The peak restarts from what is live now, the text included, so only the parse's own growth
    // is measured: 8 MB live and a peak of 12 MB report 4 MB. That figure includes the table
    // itself, and the last iteration's value is the one reported.
    const std::size_t before = liveBytes.load();
    peakBytes = before;
    tarnivox::LUT3D table(text);
    benchmark::DoNotOptimize(table.values.data());
    parsePeak = peakBytes.load() - before;
  }
  const double tableBytes = double(size) * size * size * sizeof(tarnivox::RGBColor);
  state.counters["table_MB"] = tableBytes / 1e6;
  state.counters["peak_MB"] = double(parsePeak) / 1e6;
  state.counters["text_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(ParseCube)->Arg(65)->Arg(129)->Unit(benchmark::kMillisecond);

}  // namespace

// These forms must stay replaced together: `release` steps back over a header that only `allocate`
// writes. The sized deletes ignore their argument because the header already holds the size.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
