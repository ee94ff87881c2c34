#pragma once
// What the desk page and its inspector show, worked out from the models' values alone: the
// map's insets, the banner and notice texts, the inspector's readings and menus. Tests read it
// in tables; the widgets only draw it.

#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QString>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Arrangement/MirrorSet.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Widgets/DisplayMap/DisplayMapGeometry.hpp"

namespace tarnivox::DeskContent {

// Clear of the header, one banner per mirror set, the tools and the inspector.
MapInsets mapInsets(std::size_t mirrorSets);
inline constexpr double bannerStep = 44;  // a banner's 36 and the spacing of 8

// "Зеркалирование: DELL U2720Q ⇄ Office 24", the mirrors joined as a list in `locale`.
QString bannerText(const MirrorSet& set, const QLocale& locale = QLocale());

struct Notice {
  std::string symbol;
  QString text;
  QString button;
  friend bool operator==(const Notice&, const Notice&) = default;
};
Notice notice(const ArrangementModel::MirrorChange& change);

// "1512, 0"; a negative coordinate takes the minus sign U+2212.
QString originText(const Rect& frame);
// "59,7×33,6 см" with a physical size (one fraction digit in `locale`), else "1920×1080".
QString sizeText(const DisplayPlacement& placement, const QLocale& locale = QLocale());
QString rotationText(std::int64_t degrees);

// The displays the selected one may start mirroring: the others that mirror nothing; none
// while another display mirrors the selected one (mirrors of mirrors are not made).
std::vector<DisplayPlacement> mirrorCandidates(const std::vector<DisplayPlacement>& placements,
                                               const DisplayPlacement& selected);
// The mirror menu's label: the name of the display mirrored, or "нет".
QString mirrorLabel(const ArrangementModel& arrangement, const DisplayPlacement& selected);
bool isMirrored(const std::vector<DisplayPlacement>& placements, DisplayID display);

// "1512×982 HiDPI", and the label without the HiDPI mark.
QString groupTitle(const ResolutionGroup& group);
QString groupLabel(const ResolutionGroup& group);
// The group of the current mode: same point size and HiDPI flag; none without a mode.
const ResolutionGroup* currentGroup(const std::vector<ResolutionGroup>& groups, const std::optional<DisplayMode>& mode);

inline const QString noMirror = QStringLiteral("нет");
inline const QString noGroup = QStringLiteral("—");
inline const QString needsTwoDisplays = QStringLiteral("Нужно два экрана");

}  // namespace tarnivox::DeskContent
