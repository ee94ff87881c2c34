#pragma once
// EDID overrides of external displays: the user's edits (an EDIDPatch) applied to the display's
// own EDID and handed to the system as a virtual EDID. Every change runs a 20 s countdown and
// stays only when kept; otherwise the display gets back what it carried before. Kept overrides
// are remembered per hardware key under "edidOverrides" and written again whenever their
// display comes online while the experimental features are on. A change awaiting confirmation
// is recorded under "edidOverridesUnconfirmed" before the system gets it, so that a run that
// ended during the countdown is undone when the display is next seen.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Date.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/EDIDOverrideRecords.hpp"
#include "Entities/Display/EDIDPatch.hpp"
#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class EDIDOverrideModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char savedKey[] = "edidOverrides";
  static constexpr char unconfirmedKey[] = "edidOverridesUnconfirmed";
  // Seconds the user has to keep a change.
  static constexpr int confirmSeconds = 20;
  // A display back sooner than this after a write of ours is not written again.
  static constexpr Duration rewriteQuiet = std::chrono::seconds(30);

  // The one change that awaits confirmation.
  struct Pending {
    std::string hardwareKey;
    int secondsLeft = 0;
    DisplayID display = 0;
    std::optional<EDIDPatch> previous;  // the kept patch before this change
    EDIDPatch patch;
    Bytes original;  // the display's own EDID the patch was applied to
    friend bool operator==(const Pending&, const Pending&) = default;
  };

  using Saved = EDIDOverrideRecords::Saved;
  using Unconfirmed = EDIDOverrideRecords::Unconfirmed;

  EDIDOverrideModel(EDIDOverrideService& service, SettingsStore& defaults, Clock& clock, QObject* parent = nullptr);
  ~EDIDOverrideModel() override;

  bool isSupported() const { return service_.isSupported(); }
  const std::optional<Pending>& pending() const { return pending_; }
  const std::map<std::string, QString>& errors() const { return errors_; }
  const std::map<std::string, Saved>& saved() const { return saved_; }
  std::optional<EDIDPatch> patch(const std::string& hardwareKey) const;
  // The display's own EDID as known here: kept record, then unconfirmed record, then captured.
  std::optional<Bytes> original(const std::string& hardwareKey) const;

  // Captures the display's own EDID (the editor calls it when shown); bytes that are one of our
  // own results are never taken.
  void load(DisplayID display, const std::string& hardwareKey);
  // Hands the patched EDID to the system and starts the countdown; failures land in `errors`.
  void apply(const EDIDPatch& patch, DisplayID display, const std::string& hardwareKey);
  void keep();
  // Undoes the pending change (also at quit).
  void revert();
  // Drops the display's override altogether.
  void remove(const std::string& hardwareKey, DisplayID display);
  // Every display change: the online displays that are not built in.
  void displaysChanged(const std::vector<DisplayID>& online,
                       const std::function<std::string(DisplayID)>& hardwareKey);

  static QString message(EDIDPatch::Failure failure);

 signals:
  void pendingChanged();
  void errorsChanged();
  void savedChanged();
  // A display's own EDID became known (the editor can be shown).
  void originalsChanged();

 private:
  bool isKnownOverride(const Bytes& bytes) const;
  bool write(const std::optional<Bytes>& bytes, DisplayID display, const std::string& hardwareKey);
  void save();
  void saveUnconfirmed();
  void confirmed(const std::string& hardwareKey);
  void setPending(std::optional<Pending> pending);
  void setError(const std::string& hardwareKey, std::optional<QString> text);
  void startCountdown();
  void tick();

  EDIDOverrideService& service_;
  SettingsStore& defaults_;
  Clock& clock_;
  std::optional<Pending> pending_;
  std::map<std::string, QString> errors_;
  std::map<std::string, Saved> saved_;
  std::map<std::string, Unconfirmed> unconfirmed_;
  std::map<std::string, Bytes> originals_;
  std::map<std::string, DisplayID> online_;
  std::map<std::string, Instant> lastApplied_;
  Timer countdown_;  // the next second of the countdown; dropping it stops the countdown
  Logger log_{"EDIDOverride"};
};

}  // namespace tarnivox
