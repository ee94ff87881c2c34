#pragma once
// The resolution tile's control in the preset editor: a stored mode edited by choosing a
// resolution group (point size and HiDPI flag) of the target display and, within it, a refresh
// rate. It keeps no state: every choice goes to `onChange`, and the editor builds it again.
// The static functions are its rules, read by tests without widgets.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Protection/SavedMode.hpp"

class QComboBox;

namespace tarnivox {

class ModePicker : public QWidget {
  Q_OBJECT

 public:
  // One entry of a picker: a section title (not choosable) or an item with its tag.
  struct Item {
    QString text;
    QString tag;
    bool isSection = false;
    friend bool operator==(const Item&, const Item&) = default;
  };
  struct Rate {
    QString text;
    std::int64_t key = 0;
    friend bool operator==(const Rate&, const Rate&) = default;
  };

  ModePicker(SavedMode mode, std::vector<ResolutionGroup> groups, std::optional<DisplayMode> current,
             std::function<void(const SavedMode&)> onChange, QWidget* parent = nullptr);

  QComboBox* resolutionPicker() const { return resolution_; }
  // Absent when no group is selected or it lists fewer than two rates.
  QComboBox* ratePicker() const { return rate_; }

  // The short text of a stored mode: "1512×982", with " HiDPI" when it has fewer points than pixels.
  static QString label(const SavedMode& mode);
  // Hundredths of a hertz, rounded half away from zero.
  static std::int64_t refreshKey(double hertz);
  // The first group holding a mode the stored mode matches.
  static std::optional<std::size_t> selectedGroup(const SavedMode& mode, const std::vector<ResolutionGroup>& groups);
  // The group's modes with a rate, the first of each refresh key, in the group's order.
  static std::vector<DisplayMode> refreshList(const ResolutionGroup& group);

  // The resolution picker's entries: the stored mode's text first when no group holds it, then
  // "Чёткие (HiDPI)" and "Обычные", each only when it has groups.
  static std::vector<Item> resolutionItems(const SavedMode& mode, const std::vector<ResolutionGroup>& groups,
                                           const std::optional<DisplayMode>& current);
  static std::vector<Item> section(const QString& title, const std::vector<ResolutionGroup>& groups,
                                   const std::optional<DisplayMode>& current);
  // The selected group's id, or the empty text.
  static QString selectedTag(const SavedMode& mode, const std::vector<ResolutionGroup>& groups);
  // The mode stored when the group `id` is chosen: its first mode within 0.5 Hz of the stored
  // rate, else its first mode; none for an unknown id.
  static std::optional<SavedMode> choosingGroup(const SavedMode& mode, const std::vector<ResolutionGroup>& groups,
                                                const QString& id);

  // The refresh-rate picker's entries; empty when it is not shown.
  static std::vector<Rate> rates(const SavedMode& mode, const std::vector<ResolutionGroup>& groups);
  // The listed key nearest to the stored mode's, the first of a tie.
  static std::optional<std::int64_t> selectedRate(const SavedMode& mode, const std::vector<ResolutionGroup>& groups);
  static std::optional<SavedMode> choosingRate(const SavedMode& mode, const std::vector<ResolutionGroup>& groups,
                                               std::int64_t key);

  static constexpr int spacing = 8;

 private:
  SavedMode mode_;
  std::vector<ResolutionGroup> groups_;
  std::function<void(const SavedMode&)> onChange_;
  QComboBox* resolution_;
  QComboBox* rate_ = nullptr;
};

}  // namespace tarnivox
