#pragma once
// The full list of a display's resolutions on the display page: the pinned ones as chips, then
// the sharp (HiDPI) and the ordinary resolutions as rows. While the scale tiles offer a few of
// them, the rows sit folded under "Все разрешения" with the number of resolutions; while the
// tiles offer all of them there are no rows. It shows nothing for a display without groups.
//
// `panel` is the page's display (its groups give the native size), `display` the modes display
// (the HiDPI backing while HiDPI is on). The caller hands in new values of both when the
// displays change; the groups and pins follow the model.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <QWidget>

#include "Entities/Common/PixelSize.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QVBoxLayout;

namespace tarnivox {

class DisplayModesModel;
class PanelChip;
class PanelDisclosureGroup;
class ResolutionRow;

class ResolutionList : public QWidget {
  Q_OBJECT

 public:
  ResolutionList(Display panel, Display display, DisplayModesModel& model, QWidget* parent = nullptr);

  void setDisplays(Display panel, Display display);

  // What one redraw shows, from the groups alone.
  struct Contents {
    enum class Lists { direct, folded, none };
    std::vector<ResolutionGroup> favourites;  // pinned, in the order of the groups
    std::vector<ResolutionGroup> sharp;
    std::vector<ResolutionGroup> plain;
    std::int64_t widest = 1;
    std::optional<PixelSize> native;
    Lists lists = Lists::direct;
    std::size_t count = 0;  // all groups
  };
  static Contents contents(std::span<const ResolutionGroup> groups, std::span<const ResolutionGroup> panelGroups,
                           const std::optional<DisplayMode>& current, const std::set<std::string>& pins);

  const Contents& shown() const { return contents_; }
  // Null unless the rows are folded.
  PanelDisclosureGroup* disclosure() const { return disclosure_; }
  const std::vector<ResolutionRow*>& rows() const { return rows_; }
  const std::vector<PanelChip*>& favouriteChips() const { return favourites_; }
  // The badge of the folded group: the number of resolutions in the user's locale.
  QString badgeText() const;

  static constexpr int spacing = 8;
  static constexpr int chipSpacing = 6;
  static constexpr int sectionSpacing = 10;
  static constexpr int rowSpacing = 4;
  static constexpr int rowMinimumWidth = 190;
  static constexpr int columnSpacing = 6;
  static constexpr int gridRowSpacing = 2;
  static constexpr int scaleStepLimit = 5;

 private:
  void reflectModel();
  QWidget* buildLists();
  QWidget* buildSection(const QString& title, const QString& symbol, const QString& help,
                        const std::vector<ResolutionGroup>& groups);

  Display panel_;
  Display display_;
  DisplayModesModel& model_;
  Contents contents_;
  bool expanded_ = false;
  QVBoxLayout* layout_;
  std::vector<QWidget*> parts_;
  PanelDisclosureGroup* disclosure_ = nullptr;
  std::vector<ResolutionRow*> rows_;
  std::vector<PanelChip*> favourites_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
