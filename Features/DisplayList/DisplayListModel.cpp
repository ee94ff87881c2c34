#include "Features/DisplayList/DisplayListModel.hpp"

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/UnicodeText.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

namespace {

// A stored dictionary of texts; entries that are not text are left out.
DisplayNames loadNames(const SettingsStore& defaults, std::string_view key) {
  DisplayNames names;
  const auto stored = defaults.value(key);
  const auto* dictionary = stored ? stored->get<PropertyDictionary>() : nullptr;
  if (!dictionary) return names;
  for (const auto& [hardwareKey, value] : *dictionary)
    if (const auto* name = value.get<std::string>()) names.emplace(hardwareKey, *name);
  return names;
}

PropertyDictionary storedForm(const DisplayNames& names) {
  PropertyDictionary dictionary;
  for (const auto& [hardwareKey, name] : names) dictionary.emplace(hardwareKey, PropertyValue(name));
  return dictionary;
}

// Stored identities; an entry that does not decode is left out.
DisplayIdentities loadIdentities(const SettingsStore& defaults) {
  DisplayIdentities identities;
  const auto stored = defaults.jsonData(DisplayListModel::knownIdentitiesKey);
  if (!stored || !stored->is_object()) return identities;
  for (const auto& [hardwareKey, value] : stored->items()) {
    try {
      identities.emplace(hardwareKey, DisplayIdentity::fromJson(value));
    } catch (const std::exception&) {
    }
  }
  return identities;
}

}  // namespace

DisplayListModel::DisplayListModel(DisplayRepository& repository, SettingsStore& defaults, QObject* parent)
    : QObject(parent),
      repository_(repository),
      defaults_(defaults),
      knownNames_(loadNames(defaults, knownNamesKey)),
      knownIdentities_(loadIdentities(defaults)),
      customNames_(loadNames(defaults, customNamesKey)) {
  // A HiDPI backing recorded by an earlier version is no display of the user's: it goes, and the
  // stored maps with it.
  const auto isBacking = [](const auto& entry) { return VirtualScreenConfig::isHiDPIBackingKey(entry.first); };
  if (std::erase_if(knownNames_, isBacking) > 0) defaults_.setValue(knownNamesKey, storedForm(knownNames_));
  if (std::erase_if(knownIdentities_, isBacking) > 0) storeIdentities();
}

DisplayIdentity DisplayListModel::identity(const Display& display) const {
  return DisplayIdentity(repository_.hardwareKey(display.id()), display.systemName(), display.isBuiltIn());
}

void DisplayListModel::refresh() {
  assignIfChanged(displays_, repository_.displays(), [&] { emit displaysChanged(); });

  auto names = knownNames_;
  auto identities = knownIdentities_;
  for (const auto& display : displays_) {
    const auto key = repository_.hardwareKey(display.id());
    // A HiDPI backing is the panel it drives, not a display of its own to remember.
    if (VirtualScreenConfig::isHiDPIBackingKey(key)) continue;
    // A fallback name never replaces what is known already; a proper name always does.
    if (!display.isNameFallback() || !names.contains(key)) names[key] = display.name();
    if (!display.isNameFallback() || !identities.contains(key)) identities[key] = identity(display);
  }

  if (names != knownNames_) {
    knownNames_ = std::move(names);
    defaults_.setValue(knownNamesKey, storedForm(knownNames_));
    emit knownNamesChanged();
  }
  if (identities != knownIdentities_) {
    knownIdentities_ = std::move(identities);
    storeIdentities();
    emit knownIdentitiesChanged();
  }
}

void DisplayListModel::storeIdentities() {
  Json encoded = Json::object();
  for (const auto& [hardwareKey, identity] : knownIdentities_) encoded[hardwareKey] = identity.toJson();
  try {
    defaults_.setJsonData(knownIdentitiesKey, encoded);
  } catch (const Json::exception&) {
    // Text that is no UTF-8 cannot be written as JSON: the stored data stays as it was, the
    // live map keeps the new identity.
  }
}

QCoro::Task<void> DisplayListModel::observe(CancellationToken token) {
  QPointer<DisplayListModel> self(this);
  // Listening first: a change made while the hook first runs is not missed.
  auto changes = repository_.changes();
  refresh();
  if (onChange) onChange(displays_);
  while (true) {
    co_await changes.next();
    if (!self || token.isCancelled()) co_return;
    refresh();
    if (onChange) onChange(displays_);
  }
}

void DisplayListModel::rename(DisplayID display, std::optional<std::string> name) {
  if (name) {
    name = std::string(unicode::trimmingWhiteSpace(*name));
    if (name->empty()) name.reset();
  }
  const auto key = repository_.hardwareKey(display);
  if (name)
    customNames_[key] = *name;
  else
    customNames_.erase(key);
  emit customNamesChanged();
  defaults_.setValue(customNamesKey, storedForm(customNames_));
  refresh();
}

}  // namespace tarnivox
