#pragma once
// The reference modes of each online display that offers them (fixed presets of brightness,
// colour gamut and gamma that the system keeps after we quit), the active one, and switching
// between them. A display whose last switch the system refused stays marked until a switch on
// it succeeds; display changes do not clear the mark. Nothing is stored: the system keeps the
// chosen mode itself.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/ReferenceMode.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"

namespace tarnivox {

class ReferenceModeModel : public QObject {
  Q_OBJECT

 public:
  using ModeMap = std::map<DisplayID, std::vector<ReferenceMode>>;
  using ActiveMap = std::map<DisplayID, std::int64_t>;

  static constexpr std::string_view refusedText = "Система не дала сменить режим, попробуйте ещё раз";

  explicit ReferenceModeModel(ReferenceModeService& service, QObject* parent = nullptr);

  // Displays without reference modes have no entry; no entry is empty.
  const ModeMap& modes() const { return modes_; }
  // The index of the active mode, for displays whose active mode the system reports; every key
  // is one of `modes`.
  const ActiveMap& active() const { return active_; }
  std::optional<std::int64_t> active(DisplayID display) const;
  // Displays whose last switch the system refused.
  const std::set<DisplayID>& failed() const { return failed_; }

  bool isSupported(DisplayID display) const { return modes_.contains(display); }
  // What the picker shows under the modes while the display's last switch stands refused.
  std::optional<std::string_view> warning(DisplayID display) const;
  // Lists the modes and the active one of every display given (each once), afresh.
  void displaysChanged(const std::vector<DisplayID>& online);
  // Reads the display's active mode again.
  void refresh(DisplayID display);
  // True when the display is on that mode afterwards, as far as the model knows: at once when it
  // already is; false without asking the system when the display has no reference modes.
  bool set(std::int64_t index, DisplayID display);

  // After every switch the system accepted.
  std::function<void()> onApplied;

 signals:
  void modesChanged();
  void activeChanged();
  void failedChanged();

 private:
  void setActive(ActiveMap active);
  void setFailed(DisplayID display, bool failed);

  ReferenceModeService& service_;
  ModeMap modes_;
  ActiveMap active_;
  std::set<DisplayID> failed_;
};

}  // namespace tarnivox
