/*
 * Offers a stored mode's resolution and refresh rate as two drop-down lists and reports each valid
 * choice as a complete new mode. Both lists are filled once, in the constructor, and every entry
 * carries a tag: a group id or a refresh key. A choice sends its tag through `choosingGroup` or
 * `choosingRate`, which look it up in the same groups the lists came from, and the result goes to
 * `onChange_`. The stored mode here is never updated, so the owner has to build a new picker to
 * show the result.
 */
#include "Screens/MainWindow/Presets/ModePicker.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Features/SwitchMode/RefreshRatePicker.hpp"
#include "Shared/Common/NumberText.hpp"

namespace tarnivox {

namespace {

QString sizeText(std::int64_t width, std::int64_t height) {
  return QStringLiteral("%1×%2").arg(width).arg(height);
}

void fill(QComboBox& picker, const std::vector<ModePicker::Item>& items) {
  // A combo box has a `QStandardItemModel` by default. With another model the cast gives null, and
  // the titles would stay choosable.
  auto* model = qobject_cast<QStandardItemModel*>(picker.model());
  for (const auto& item : items) {
    picker.addItem(item.text, item.tag);
    // A section title stands between the items and cannot be chosen.
    if (item.isSection && model) model->item(picker.count() - 1)->setFlags(Qt::NoItemFlags);
  }
}

}  // namespace

ModePicker::ModePicker(SavedMode mode, std::vector<ResolutionGroup> groups, std::optional<DisplayMode> current,
                       std::function<void(const SavedMode&)> onChange, QWidget* parent)
    : QWidget(parent),
      mode_(mode),
      groups_(std::move(groups)),
      onChange_(std::move(onChange)),
      resolution_(new QComboBox) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  resolution_->setAccessibleName(QStringLiteral("Разрешение"));
  resolution_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  fill(*resolution_, resolutionItems(mode_, groups_, current));
  // Must follow `fill`, as it searches the entries just added. When no group holds the stored mode
  // the tag is empty, and the search stops at the first entry, which is that mode's own text.
  resolution_->setCurrentIndex(resolution_->findData(selectedTag(mode_, groups_)));
  row->addWidget(resolution_);
  // `activated` comes only from the user, so the `setCurrentIndex` calls in this constructor never
  // reach `onChange_`. It also fires when the current entry is picked again, so the callback may
  // receive an unchanged choice. An entry whose tag matches no group, such as the stored mode's
  // own text, is ignored.
  connect(resolution_, &QComboBox::activated, this, [this](int index) {
    if (const auto chosen = choosingGroup(mode_, groups_, resolution_->itemData(index).toString()); chosen && onChange_)
      onChange_(*chosen);
  });
  if (const auto listed = rates(mode_, groups_); !listed.empty()) {
    rate_ = new QComboBox;
    rate_->setAccessibleName(QStringLiteral("Частота обновления"));
    rate_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The key is stored as `qlonglong` here and looked up as the same type below, so the two
    // variants compare like with like.
    for (const auto& rate : listed) rate_->addItem(rate.text, QVariant::fromValue<qlonglong>(rate.key));
    if (const auto selected = selectedRate(mode_, groups_))
      rate_->setCurrentIndex(rate_->findData(QVariant::fromValue<qlonglong>(*selected)));
    row->addWidget(rate_);
    connect(rate_, &QComboBox::activated, this, [this](int index) {
      if (const auto chosen = choosingRate(mode_, groups_, rate_->itemData(index).toLongLong()); chosen && onChange_)
        onChange_(*chosen);
    });
  }
  row->addStretch(1);
}

QString ModePicker::label(const SavedMode& mode) {
  auto text = sizeText(mode.width, mode.height);
  if (mode.width < mode.pixelWidth) text += QStringLiteral(" HiDPI");
  return text;
}

std::int64_t ModePicker::refreshKey(double hertz) { return RefreshRatePicker::rateKey(hertz); }

std::optional<std::size_t> ModePicker::selectedGroup(const SavedMode& mode, const std::vector<ResolutionGroup>& groups) {
  for (std::size_t index = 0; index < groups.size(); ++index)
    if (std::any_of(groups[index].modes.begin(), groups[index].modes.end(),
                    [&](const DisplayMode& candidate) { return mode.matches(candidate); }))
      return index;
  return std::nullopt;
}

// `insert(...).second` is true only for a key not seen before. With keys in hundredths of a hertz,
// 59.94 and 60 stay apart as 5994 and 6000, while 60.001 after 60 gives 6000 again and is dropped.
// Modes with a rate of zero are skipped, so the list can be empty even though the group has modes.
std::vector<DisplayMode> ModePicker::refreshList(const ResolutionGroup& group) {
  std::vector<DisplayMode> list;
  std::set<std::int64_t> keys;
  for (const auto& mode : group.modes)
    if (mode.refreshRate > 0 && keys.insert(refreshKey(mode.refreshRate)).second) list.push_back(mode);
  return list;
}

std::vector<ModePicker::Item> ModePicker::section(const QString& title, const std::vector<ResolutionGroup>& groups,
                                                  const std::optional<DisplayMode>& current) {
  std::vector<Item> items{{title, QString(), true}};
  for (const auto& group : groups) {
    auto text = sizeText(group.width, group.height);
    // The rate is left out of the comparison because an entry stands for a whole group. The HiDPI
    // flag is needed, since a sharp and a plain group may share one size.
    if (current && current->width == group.width && current->height == group.height &&
        current->isHiDPI() == group.isHiDPI)
      text = QStringLiteral("%1 — сейчас").arg(text);
    items.push_back({text, QString::fromStdString(group.id())});
  }
  return items;
}

std::vector<ModePicker::Item> ModePicker::resolutionItems(const SavedMode& mode,
                                                          const std::vector<ResolutionGroup>& groups,
                                                          const std::optional<DisplayMode>& current) {
  std::vector<Item> items;
  // This entry has to come before the sections: their titles carry an empty tag as well, and the
  // constructor's search takes the first match. Placed later, it would lose the selection to a
  // title.
  if (!selectedGroup(mode, groups)) items.push_back({label(mode), QString()});
  std::vector<ResolutionGroup> sharp, plain;
  // The split keeps the order of `groups` within each half.
  for (const auto& group : groups) (group.isHiDPI ? sharp : plain).push_back(group);
  for (const auto& [title, list] : {std::pair{QStringLiteral("Чёткие (HiDPI)"), &sharp},
                                    std::pair{QStringLiteral("Обычные"), &plain}})
    if (!list->empty()) {
      auto part = section(title, *list, current);
      items.insert(items.end(), part.begin(), part.end());
    }
  return items;
}

QString ModePicker::selectedTag(const SavedMode& mode, const std::vector<ResolutionGroup>& groups) {
  const auto selected = selectedGroup(mode, groups);
  return selected ? QString::fromStdString(groups[*selected].id()) : QString();
}

std::optional<SavedMode> ModePicker::choosingGroup(const SavedMode& mode, const std::vector<ResolutionGroup>& groups,
                                                   const QString& id) {
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const ResolutionGroup& candidate) {
    return QString::fromStdString(candidate.id()) == id;
  });
  // The check for an empty group protects the `front()` call below, which needs at least one mode.
  if (group == groups.end() || group->modes.empty()) return std::nullopt;
  // Takes the first mode within the tolerance, not the nearest. With 60 Hz stored and a group
  // listing 120, 59.94 and 60, the result is 59.94, as it is only 0.06 away and comes before 60.
  // With 30 Hz stored nothing is close enough, and 120, the first mode, is used.
  const auto near = std::find_if(group->modes.begin(), group->modes.end(), [&](const DisplayMode& candidate) {
    return std::abs(candidate.refreshRate - mode.refreshRate) <= SavedMode::refreshTolerance;
  });
  return SavedMode(near != group->modes.end() ? *near : group->modes.front());
}

std::vector<ModePicker::Rate> ModePicker::rates(const SavedMode& mode, const std::vector<ResolutionGroup>& groups) {
  const auto selected = selectedGroup(mode, groups);
  if (!selected) return {};
  const auto list = refreshList(groups[*selected]);
  // A single rate leaves nothing to choose, and the empty result is what keeps the constructor
  // from making the rate list.
  if (list.size() < 2) return {};
  std::vector<Rate> result;
  for (const auto& entry : list)
    result.push_back({QStringLiteral("%1 Гц").arg(hertzText(entry.refreshRate)), refreshKey(entry.refreshRate)});
  return result;
}

// The stored rate need not be listed exactly, so the closest key is taken. With 5994 and 6000
// listed, a stored key of 5998 is 4 and 2 away and gives 6000; 5997 is 3 from both and gives 5994
// if that is listed first.
std::optional<std::int64_t> ModePicker::selectedRate(const SavedMode& mode, const std::vector<ResolutionGroup>& groups) {
  const auto listed = rates(mode, groups);
  if (listed.empty()) return std::nullopt;
  const auto bound = refreshKey(mode.refreshRate);
  const auto nearest = std::min_element(listed.begin(), listed.end(), [&](const Rate& a, const Rate& b) {
    return std::llabs(a.key - bound) < std::llabs(b.key - bound);
  });
  return nearest->key;
}

// Searches the same reduced list that `rates` shows, so a key leads back to the mode its entry was
// made from. Comparing whole-number keys avoids testing floating-point rates for equality.
std::optional<SavedMode> ModePicker::choosingRate(const SavedMode& mode, const std::vector<ResolutionGroup>& groups,
                                                  std::int64_t key) {
  const auto selected = selectedGroup(mode, groups);
  if (!selected) return std::nullopt;
  for (const auto& entry : refreshList(groups[*selected]))
    if (refreshKey(entry.refreshRate) == key) return SavedMode(entry);
  return std::nullopt;
}

}  // namespace tarnivox
