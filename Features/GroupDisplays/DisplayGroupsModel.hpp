#pragma once
// The user's named groups of displays, by hardware key so that they outlive display ids. A
// group says which displays belong together and whether they share brightness and colour; the
// model answers which displays follow a change on one (`peers`) and asks the display-modes
// model, through `alignScale`, to give a group's other online members the text size of one.
// It changes no display itself. Stored as JSON data under "displayGroups".

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/DisplayGroup/DisplayGroup.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class DisplayGroupsModel : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* defaultsKey = "displayGroups";

  // What a group shares.
  enum class Flag { syncsBrightness, syncsColor };

  using Online = std::function<std::vector<Display>()>;
  using AlignScale = std::function<void(const Display& reference, const std::vector<Display>& others)>;

  // Loads the stored groups (a group that does not read is left out); writes nothing.
  DisplayGroupsModel(DisplayRepository& repository, SettingsStore& defaults, Online online,
                     QObject* parent = nullptr);

  // In creation order.
  const std::vector<DisplayGroup>& groups() const { return groups_; }
  // Stores the list on every call; observers hear only a real change.
  void setGroups(std::vector<DisplayGroup> groups);

  // The displays groups work with: online, without HiDPI backings and studio tiles.
  std::vector<Display> displays() const { return online_(); }
  // The group's online members, in the order of `displays()`.
  std::vector<Display> onlineMembers(const DisplayGroup& group) const;
  bool contains(DisplayID display, const DisplayGroup& group) const;

  // Appends "Группа N" (N: the number of groups with it), holding the display when one is given.
  void add(std::optional<DisplayID> display = std::nullopt);
  // Removes every group with the id; stores and announces the list even when none matched.
  void remove(const Uuid& group);
  // Edits the first group with the id, then stores and announces the list; nothing without one.
  void update(const Uuid& group, const std::function<void(DisplayGroup&)>& edit);
  // Makes the display a member (at the end of the members) or not.
  void setMember(bool isMember, DisplayID display, const Uuid& group);
  // The hardware keys that follow a change on `hardwareKey` under the flag, online or not,
  // never the key itself.
  std::set<std::string> peers(const std::string& hardwareKey, Flag flag) const;
  // Has the group's other online members take the reference's text size.
  void align(const DisplayGroup& group, const Display& reference);

  // Set by the composition root; without it `align` does nothing.
  AlignScale alignScale;

 signals:
  void groupsChanged();

 private:
  void store() const;

  DisplayRepository& repository_;
  SettingsStore& defaults_;
  Online online_;
  std::vector<DisplayGroup> groups_;
};

}  // namespace tarnivox
