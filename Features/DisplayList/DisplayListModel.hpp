#pragma once
// The application's registry of displays: the online list as the display repository reports
// it, the name and identity of every display ever seen, and the names the user gave them,
// all keyed by hardware key so that they outlive display ids. The HiDPI backings are listed but
// never remembered. The change hook runs once at start and after every reported reconfiguration.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QCoro/QCoroTask>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/TaskSlot.hpp"

namespace tarnivox {

using DisplayNames = std::map<std::string, std::string>;
using DisplayIdentities = std::map<std::string, DisplayIdentity>;

class DisplayListModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(std::vector<Display> displays READ displays NOTIFY displaysChanged)
  Q_PROPERTY(DisplayNames knownNames READ knownNames NOTIFY knownNamesChanged)
  Q_PROPERTY(DisplayIdentities knownIdentities READ knownIdentities NOTIFY knownIdentitiesChanged)
  Q_PROPERTY(DisplayNames customNames READ customNames NOTIFY customNamesChanged)

 public:
  static constexpr const char* knownNamesKey = "knownDisplayNames";
  static constexpr const char* knownIdentitiesKey = "knownDisplayIdentities";
  static constexpr const char* customNamesKey = "customDisplayNames";

  // Loads the stored maps; reads no displays.
  DisplayListModel(DisplayRepository& repository, SettingsStore& defaults, QObject* parent = nullptr);

  // The online displays in the repository's order, as of the last refresh.
  const std::vector<Display>& displays() const { return displays_; }
  // Hardware key -> the name the display was last listed under.
  const DisplayNames& knownNames() const { return knownNames_; }
  // Hardware key -> identity of every display seen.
  const DisplayIdentities& knownIdentities() const { return knownIdentities_; }
  // Hardware key -> the name the user gave the display.
  const DisplayNames& customNames() const { return customNames_; }

  // The display-change hook, run with the online displays.
  std::function<void(const std::vector<Display>&)> onChange;

  // Refreshes and runs the hook, then again after every change the repository reports.
  // Returns when the token is cancelled or the model is destroyed (seen at the next change).
  QCoro::Task<void> observe(CancellationToken token = {});

  // Sets (trimmed, non-empty) or removes the user's name for the display, stores the names
  // and refreshes; the change hook does not run.
  void rename(DisplayID display, std::optional<std::string> name);

  std::string hardwareKey(DisplayID display) const { return repository_.hardwareKey(display); }
  // The system's name for the display, never the user's.
  DisplayIdentity identity(const Display& display) const;
  std::vector<DisplayMode> modes(DisplayID display) const { return repository_.modes(display); }

 signals:
  void displaysChanged();
  void knownNamesChanged();
  void knownIdentitiesChanged();
  void customNamesChanged();

 private:
  void refresh();
  void storeIdentities();

  DisplayRepository& repository_;
  SettingsStore& defaults_;
  std::vector<Display> displays_;
  DisplayNames knownNames_;
  DisplayIdentities knownIdentities_;
  DisplayNames customNames_;
};

}  // namespace tarnivox
