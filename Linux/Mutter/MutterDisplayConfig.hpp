#pragma once
// The client of GNOME's compositor's display configuration, org.gnome.Mutter.DisplayConfig on the
// session bus: its state (GetCurrentState, read again after each MonitorsChanged without holding
// the thread), whether it takes changes from us (ApplyMonitorsConfigAllowed: false while another
// client owns the configuration, a remote session for one), and ApplyMonitorsConfig with the
// serial of the state a change was built from. A change is a function of the state: when Mutter
// says the state was stale, the change is built again from a fresh one and sent once more, and a
// second refusal is reported. A change waits for Mutter's answer, as a change on X waits for the
// X server's, since its caller is told whether it took; the state is read at start the same way.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Linux/Mutter/MutterChange.hpp"
#include "Linux/Mutter/MutterState.hpp"

namespace tarnivox {

// Why a change did not go through: the numbers the display services' errors carry.
namespace MutterStatus {
constexpr std::int32_t refused = 1;      // Mutter answered with an error
constexpr std::int32_t notBuilt = 2;     // the change could not be built from the state
constexpr std::int32_t unavailable = 3;  // Mutter takes no changes from us now, or is out of reach
}  // namespace MutterStatus

struct MutterRefusal {
  std::int32_t status = MutterStatus::refused;
  std::string reason;
};

class MutterDisplayConfig : public QObject {
  Q_OBJECT

 public:
  static constexpr char service[] = "org.gnome.Mutter.DisplayConfig";
  static constexpr char path[] = "/org/gnome/Mutter/DisplayConfig";
  static constexpr char interface[] = "org.gnome.Mutter.DisplayConfig";
  // How long a call waits for Mutter.
  static constexpr int callTimeoutMs = 10000;

  // ApplyMonitorsConfig's methods: check only, for this session, or kept in Mutter's monitors.xml.
  enum class Method : std::uint32_t { verify = 0, temporary = 1, persistent = 2 };

  explicit MutterDisplayConfig(QDBusConnection bus);
  ~MutterDisplayConfig() override;

  // The state as last read; null before the first reading or when Mutter is out of reach.
  std::shared_ptr<const MutterState> state() const { return state_; }
  // Reads the state now, waiting for the answer; the last reading when Mutter does not answer.
  std::shared_ptr<const MutterState> readNow(std::string* why = nullptr);
  // Reads it again without holding the thread; `done` runs on the main thread afterwards.
  void readLater(std::function<void()> done);
  // How many times the state has been read.
  std::uint64_t readings() const { return readings_; }

  // Whether Mutter took changes from us at the last reading (ApplyMonitorsConfigAllowed).
  bool applyAllowed() const { return allowed_; }

  // Builds the change from a fresh state and applies it; nothing when Mutter took it, else the
  // reason (the builder's refusal, or Mutter's answer: "…: Logical monitors not adjacent").
  std::optional<MutterRefusal> apply(const std::function<MutterChange(const MutterState&)>& change, Method method);
  // Applies a built configuration on the state it was built from (no retry).
  std::optional<std::string> applyConfig(const MutterState& state, const MutterConfig& config, Method method,
                                         bool* stale = nullptr);
  // How many ApplyMonitorsConfig calls went out.
  std::uint64_t applied() const { return applied_; }

  // Runs after each MonitorsChanged signal.
  std::function<void()> onMonitorsChanged;
  // Runs after Mutter took a change of ours, once the state has been read again.
  std::function<void()> onApplied;

  QDBusConnection& bus() { return bus_; }

 private Q_SLOTS:
  void monitorsChanged();

 private:
  // Takes a reading asked for as the `ticket`th; one asked for before the reading in hand (an
  // answer that was on its way while a change was made and read) is dropped.
  void take(const QDBusMessage& reply, std::string* why, std::uint64_t ticket);
  void takeAllowed(const QDBusMessage& reply);

  QDBusConnection bus_;
  std::shared_ptr<const MutterState> state_;
  std::uint64_t readings_ = 0;
  std::uint64_t asked_ = 0;       // readings asked for so far
  std::uint64_t inHand_ = 0;      // which of them `state_` is
  std::uint64_t applied_ = 0;
  bool allowed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ApplyMonitorsConfig's logical monitors argument, a(iiduba(ssa{sv})).
QVariant mutterConfigArgument(const MutterConfig& config);

// Whether Mutter refused a call because the serial it was given is no longer the current one
// ("… based on stale information").
bool isStaleSerialReply(const QDBusMessage& reply);

}  // namespace tarnivox
