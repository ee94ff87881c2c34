#pragma once
// The rows of a frame that must be fetched again: bands [top, bottom) of whole rows. X's image
// requests write whole rows into shared memory, so a changed rectangle is fetched as the band of
// rows it spans. Bands close together are fetched as one (a request costs more than a few rows);
// a frame with too many bands is fetched whole.

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnivox {

class RowBands {
 public:
  using Band = std::pair<int, int>;
  // Rows closer than this are fetched in one request.
  static constexpr int joinGap = 16;
  static constexpr std::size_t mostBands = 64;

  void add(int top, int bottom) {
    if (bottom <= top || whole_) return;
    bands_.emplace_back(top, bottom);
    if (bands_.size() > mostBands) {
      bands_.clear();
      whole_ = true;
    }
  }
  void clear() {
    bands_.clear();
    whole_ = false;
  }
  bool empty() const { return bands_.empty() && !whole_; }

  // The bands to fetch for a frame of `height` rows: sorted, clipped, joined.
  std::vector<Band> merged(int height) const {
    if (whole_) return height > 0 ? std::vector<Band>{{0, height}} : std::vector<Band>{};
    auto sorted = bands_;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Band> out;
    for (auto [top, bottom] : sorted) {
      top = std::max(top, 0);
      bottom = std::min(bottom, height);
      if (bottom <= top) continue;
      if (!out.empty() && top <= out.back().second + joinGap)
        out.back().second = std::max(out.back().second, bottom);
      else
        out.emplace_back(top, bottom);
    }
    return out;
  }

 private:
  std::vector<Band> bands_;
  bool whole_ = false;
};

}  // namespace tarnivox
