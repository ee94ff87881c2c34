/*
 * Turns display placements, mirror sets and resolution groups into the texts, insets and menu
 * entries a desk view shows. The functions keep no state: each result depends on its arguments
 * and, for sizes and lists, the locale. Coordinates and point sizes go through one helper that
 * drops the fraction.
 */
#include "Screens/MainWindow/Desk/DeskContent.hpp"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace tarnivox::DeskContent {

MapInsets mapInsets(std::size_t mirrorSets) {
  // The first inset makes room for the banners: 64 with no mirror set, 64 + 2 × 44 = 152 with two.
  return MapInsets{64 + bannerStep * static_cast<double>(mirrorSets), 28, 76, 240};
}

QString bannerText(const MirrorSet& set, const QLocale& locale) {
  QStringList mirrors;
  for (const auto& mirror : set.mirrors) mirrors << QString::fromStdString(mirror.name);
  // Both values go into one arg call, so a display name that itself contains "%2" is not
  // substituted again.
  return QStringLiteral("Зеркалирование: %1 ⇄ %2")
      .arg(QString::fromStdString(set.master.name), locale.createSeparatedList(mirrors));
}

Notice notice(const ArrangementModel::MirrorChange& change) {
  if (change.enabled)
    return {"rectangle.on.rectangle", QStringLiteral("Зеркалирование включено"), QStringLiteral("Отменить")};
  return {"rectangle.on.rectangle.slash", QStringLiteral("Зеркалирование выключено"), QStringLiteral("Вернуть")};
}

namespace {

QString whole(double value) {
  // Rounds toward zero: -1512.7 reads "−1512", and -0.5 reads "0" without a sign because the
  // integer cast drops it.
  return QString::number(static_cast<long long>(std::trunc(value))).replace(QChar('-'), QChar(0x2212));
}

}  // namespace

QString originText(const Rect& frame) { return whole(frame.minX()) + QStringLiteral(", ") + whole(frame.minY()); }

QString sizeText(const DisplayPlacement& placement, const QLocale& locale) {
  if (const auto& mm = placement.physicalSizeMM) {
    // Millimetres to centimetres: 597 becomes 59.7, with the locale's decimal separator.
    const auto centimetres = [&](double value) { return locale.toString(value / 10, 'f', 1); };
    return QStringLiteral("%1×%2 см").arg(centimetres(mm->width), centimetres(mm->height));
  }
  return whole(placement.frame.width()) + QChar(0x00D7) + whole(placement.frame.height());
}

QString rotationText(std::int64_t degrees) { return QString::number(degrees) + QChar(0x00B0); }

bool isMirrored(const std::vector<DisplayPlacement>& placements, DisplayID display) {
  // An empty mirrorOf never equals an id, so displays that mirror nothing do not count.
  return std::any_of(placements.begin(), placements.end(), [&](const auto& p) { return p.mirrorOf == display; });
}

std::vector<DisplayPlacement> mirrorCandidates(const std::vector<DisplayPlacement>& placements,
                                               const DisplayPlacement& selected) {
  std::vector<DisplayPlacement> list;
  if (isMirrored(placements, selected.id)) return list;
  for (const auto& p : placements)
    if (p.id != selected.id && !p.mirrors()) list.push_back(p);
  return list;
}

QString mirrorLabel(const ArrangementModel& arrangement, const DisplayPlacement& selected) {
  if (selected.mirrorOf)
    if (const auto* master = arrangement.placement(*selected.mirrorOf)) return QString::fromStdString(master->name);
  // Also reached when the mirrored display is not in the arrangement.
  return noMirror;
}

QString groupLabel(const ResolutionGroup& group) {
  return QString::number(group.width) + QChar(0x00D7) + QString::number(group.height);
}

QString groupTitle(const ResolutionGroup& group) {
  return groupLabel(group) + (group.isHiDPI ? QStringLiteral(" HiDPI") : QString());
}

// The result points into `groups`, so it is valid only while that vector lives unchanged.
const ResolutionGroup* currentGroup(const std::vector<ResolutionGroup>& groups, const std::optional<DisplayMode>& mode) {
  if (!mode) return nullptr;
  for (const auto& group : groups)
    if (group.width == mode->width && group.height == mode->height && group.isHiDPI == mode->isHiDPI()) return &group;
  return nullptr;
}

}  // namespace tarnivox::DeskContent
