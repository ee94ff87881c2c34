#pragma once
// The CRTCs' gamma ramps of a GNOME session through Mutter's display configuration on the session
// bus (org.gnome.Mutter.DisplayConfig: GetResources, GetCrtcGamma, SetCrtcGamma), as a
// CrtcGammaSource. No call is waited for: refresh() reads the outputs, their CRTCs and each CRTC's
// ramps in awaited calls and keeps them; outputs() and gamma() answer from what it read;
// setGamma() sends the ramps and answers 0 at once, and a refusal that comes back later reaches
// onRefused. Mutter takes ramps only with the serial of the configuration they were read under:
// a call that a newer configuration made stale is no refusal; onStale hears of it, so that the
// configuration is read again and the tables written anew.
//
// An output takes no ramps here, said once in the log per output and reason, when it drives no
// CRTC, when Mutter answers its CRTC's ramps with an error (a headless or virtual monitor: "Invalid
// crtc id"), or while GNOME's Night Light is on (org.gnome.SettingsDaemon.Color's
// NightLightActive): Night Light then owns every CRTC's ramps. Main thread only.

#include <QDBusConnection>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Linux/CrtcGamma/CrtcGammaSource.hpp"

namespace tarnivox {

class MutterCrtcGamma final : public CrtcGammaSource {
 public:
  static constexpr int callBound = 5000;  // ms; Mutter answers at once unless it hangs

  // `sessionKey` tells one GNOME session from another (its Wayland display name).
  MutterCrtcGamma(QDBusConnection bus, std::string sessionKey);
  ~MutterCrtcGamma() override;
  MutterCrtcGamma(const MutterCrtcGamma&) = delete;
  MutterCrtcGamma& operator=(const MutterCrtcGamma&) = delete;

  // Reads the configuration's serial, the outputs with their CRTCs and each CRTC's ramps again.
  // A later refresh supersedes one still running. True when the outputs taking ramps changed.
  QCoro::Task<bool> refresh();
  // Whether a refresh has completed.
  bool hasRead() const { return read_; }

  const std::string& serverKey() const override { return key_; }
  std::string_view serverKind() const override { return "GNOME session"; }
  bool isBroken() const override { return !bus_.isConnected(); }
  const std::vector<Output>& outputs() override { return outputs_; }
  std::optional<GammaRamps> gamma(std::uint32_t crtc) override;
  int setGamma(std::uint32_t crtc, const GammaRamps& ramps) override;

  // Mutter refused ramps that setGamma sent to this CRTC; the CRTC shows what it showed before.
  std::function<void(std::uint32_t crtc)> onRefused;
  // Mutter did not take ramps because the configuration changed since the last reading.
  std::function<void(std::uint32_t crtc)> onStale;

 private:
  // Logs `line` once for as long as it stays true (said again after it stopped being true).
  void sayOnce(const std::string& line);
  static QCoro::Task<> send(MutterCrtcGamma* self, std::shared_ptr<bool> alive, std::uint32_t crtc,
                            GammaRamps ramps, std::optional<GammaRamps> before, std::uint32_t serial);

  QDBusConnection bus_;
  std::string key_;
  Logger logger_{"Gamma"};
  std::uint32_t serial_ = 0;
  std::vector<Output> outputs_;
  std::map<std::uint32_t, std::string> names_;  // CRTC → output, for the log
  std::map<std::uint32_t, GammaRamps> shown_;
  std::set<std::string> said_;
  std::set<std::uint32_t> sentDuringRefresh_;  // since the running reading began
  std::uint64_t generation_ = 0;
  bool read_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
