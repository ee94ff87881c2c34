/*
 * Holds the display groups as lists of hardware keys and writes the whole list to the settings
 * after each change. Callers pass display ids, which the repository turns into keys, so membership
 * survives a new id. setMember goes through update, which edits one group in place, stores and
 * signals. peers and align serve the syncing of group members.
 */
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {

std::vector<DisplayGroup> loadGroups(const SettingsStore& defaults) {
  const auto stored = defaults.jsonData(DisplayGroupsModel::defaultsKey);
  if (!stored) return {};
  return json::decodeEach<DisplayGroup>(*stored, [](const Json& value) { return DisplayGroup::fromJson(value); });
}

bool holds(const DisplayGroup& group, const std::string& hardwareKey) {
  return std::find(group.members.begin(), group.members.end(), hardwareKey) != group.members.end();
}

}  // namespace

DisplayGroupsModel::DisplayGroupsModel(DisplayRepository& repository, SettingsStore& defaults, Online online,
                                       QObject* parent)
    : QObject(parent),
      repository_(repository),
      defaults_(defaults),
      online_(std::move(online)),
      groups_(loadGroups(defaults)) {}

void DisplayGroupsModel::store() const {
  Json encoded = Json::array();
  for (const auto& group : groups_) encoded.push_back(group.toJson());
  // Encoding fails only on text that is not UTF-8; the previous data is then kept.
  try {
    defaults_.setJsonData(defaultsKey, encoded);
  } catch (const Json::exception&) {
  }
}

// Stores even when the list is unchanged, and signals before storing, unlike the other editing
// methods.
void DisplayGroupsModel::setGroups(std::vector<DisplayGroup> groups) {
  assignIfChanged(groups_, std::move(groups), [&] { emit groupsChanged(); });
  store();
}

std::vector<Display> DisplayGroupsModel::onlineMembers(const DisplayGroup& group) const {
  std::vector<Display> members;
  // Members come in the order of online_, not of the group. The key is looked up before the
  // display is moved out.
  for (auto& display : online_())
    if (holds(group, repository_.hardwareKey(display.id()))) members.push_back(std::move(display));
  return members;
}

bool DisplayGroupsModel::contains(DisplayID display, const DisplayGroup& group) const {
  return holds(group, repository_.hardwareKey(display));
}

void DisplayGroupsModel::add(std::optional<DisplayID> display) {
  // With two groups present the new one is named "Группа 3". The name is only a label, as lookups
  // go by id.
  DisplayGroup group("Группа " + std::to_string(groups_.size() + 1));
  if (display) group.members.push_back(repository_.hardwareKey(*display));
  groups_.push_back(std::move(group));
  store();
  emit groupsChanged();
}

void DisplayGroupsModel::remove(const Uuid& group) {
  std::erase_if(groups_, [&](const DisplayGroup& each) { return each.id == group; });
  store();
  emit groupsChanged();
}

// An unknown id is ignored without a signal. The edit must not add or remove groups, since that
// would invalidate the iterator it works through.
void DisplayGroupsModel::update(const Uuid& group, const std::function<void(DisplayGroup&)>& edit) {
  const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const DisplayGroup& each) { return each.id == group; });
  if (it == groups_.end()) return;
  edit(*it);
  store();
  emit groupsChanged();
}

void DisplayGroupsModel::setMember(bool isMember, DisplayID display, const Uuid& group) {
  const auto key = repository_.hardwareKey(display);
  update(group, [&](DisplayGroup& edited) {
    // Erasing first keeps the key from appearing twice when the display is already a member; it
    // then moves to the end.
    std::erase(edited.members, key);
    if (isMember) edited.members.push_back(key);
  });
}

// Unites the members of each group that has the flag and holds the key, without following further
// groups. With groups {A, B} and {A, C}, A has the peers B and C, but B only A.
std::set<std::string> DisplayGroupsModel::peers(const std::string& hardwareKey, Flag flag) const {
  std::set<std::string> keys;
  for (const auto& group : groups_) {
    const bool shares = flag == Flag::syncsBrightness ? group.syncsBrightness : group.syncsColor;
    if (shares && holds(group, hardwareKey)) keys.insert(group.members.begin(), group.members.end());
  }
  keys.erase(hardwareKey);
  return keys;
}

void DisplayGroupsModel::align(const DisplayGroup& group, const Display& reference) {
  if (!alignScale) return;
  auto others = onlineMembers(group);
  // The reference sets the scale, so it must not be among the displays adjusted to it. The hook
  // also runs when no others remain.
  std::erase_if(others, [&](const Display& display) { return display.id() == reference.id(); });
  alignScale(reference, others);
}

}  // namespace tarnivox
