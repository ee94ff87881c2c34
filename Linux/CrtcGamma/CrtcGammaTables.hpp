#pragma once
// The gamma dimming service's tables on a display server's CRTCs (CrtcGammaSource: the X server's
// RandR, Mutter's display configuration): a display's table goes to the CRTC of its output, fitted
// to the CRTC's own gamma size. Night Shift's warmth (setWarmth) scales whatever every CRTC shows,
// the application's table or the system's.
//
// The first time a CRTC is changed its original ramps are written to the runtime folder
// ("gamma-ramps-<server>.json", atomically) before anything is set, and the file lists exactly
// the CRTCs that do not show their originals because of this run, with the ramps set on each
// last. The order of a run:
// restoreLeftovers() first at start (what an earlier run that crashed or was killed left changed
// goes back, then the file goes), restoreAll() last at quit (every CRTC gets its original ramps
// back exactly, then the file goes). Before each write the ramps are read back: ramps that
// differ from what was set last mean another program (a night-light daemon) changed them, which
// is logged once per output; the new table is set all the same. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Entities/Common/Logger.hpp"
#include "Linux/CrtcGamma/CrtcGammaSource.hpp"
#include "Platform/Brightness/GammaTables.hpp"

namespace tarnivox {

class CrtcGammaTables : public GammaTables {
 public:
  // The output name of a display ("DP-1"); nothing for a display that is not an output of this
  // server.
  using OutputOf = std::function<std::optional<std::string>(DisplayID)>;

  // Statuses of setTables (and of the log lines) besides the X server's error codes.
  static constexpr std::int32_t noCrtc = -1;       // the display drives no CRTC with ramps here
  static constexpr std::int32_t unreadable = -2;   // the CRTC's ramps could not be read
  static constexpr std::int32_t notSaved = -3;     // the originals could not be saved: nothing set
  static constexpr std::int32_t disconnected = -4;  // the connection to the server broke
  static constexpr std::int32_t refused = -5;       // the server refused the ramps after taking the call

  CrtcGammaTables(std::unique_ptr<CrtcGammaSource> connection, std::filesystem::path runtimeFolder,
                  OutputOf outputOf);

  bool acceptsTables(DisplayID display) const override;
  // The application's table when it set one, otherwise the CRTC's own ramps (without warmth).
  std::optional<ChannelTables> tablesInEffect(DisplayID display) const override;
  std::int32_t setTables(DisplayID display, const ChannelTables& tables) override;
  // The application's tables go; every CRTC shows its original ramps (under the warmth, while
  // there is one).
  void restoreSystemTables() override;

  // Puts back the ramps that the saved file of this server holds, logging each CRTC: only on a
  // CRTC that its output still drives and that still shows what was set there (the same server,
  // and no other program's ramps since). A file that cannot be read (also a symbolic link or a
  // file of another user), or an entry whose output no longer drives its CRTC, whose CRTC takes
  // another size or shows other ramps, is skipped with a log line. The file is removed
  // afterwards. How many CRTCs were restored.
  int restoreLeftovers();
  // Every CRTC this run changed gets its original ramps back and the warmth ends; the file is
  // removed (kept with the CRTCs that could not be restored).
  void restoreAll();

  // Channel multipliers over every CRTC (each limited to 0...1; all 1 is no warmth). True when
  // every CRTC took it.
  bool setWarmth(ChannelTables::Components multipliers);
  ChannelTables::Components warmth() const { return warmth_; }

  std::filesystem::path savedFile() const;

 protected:
  // A server that answers later did not take the ramps last set on `crtc`: it shows what it
  // showed before, and the display's table is no longer the application's.
  void notShown(std::uint32_t crtc);
  // The same for ramps the server refused; onRefused hears of it.
  void refusedRamps(std::uint32_t crtc);
  // For a server that numbers its CRTCs anew when its configuration changes: what is held for an
  // output that now drives another CRTC (of the same gamma size) moves with it; what is held for
  // an output that drives none any more is let go, since nothing tells where to put it back.
  void followMovedOutputs();
  CrtcGammaSource& source() { return *connection_; }

 private:
  struct Held {
    std::string output;
    GammaRamps original;
    GammaRamps lastSet;
    std::optional<GammaRamps> sending;  // on their way to the server, in the file already
  };

  std::optional<CrtcGammaSource::Output> outputFor(DisplayID display) const;
  bool isWarm() const;
  // Saves the CRTC's originals unless held already; 0 or a status.
  std::int32_t hold(const CrtcGammaSource::Output& output);
  // Sets ramps on a held CRTC, noticing another program's change first.
  std::int32_t put(std::uint32_t crtc, const GammaRamps& ramps);
  // What the CRTC shows now under the warmth: the application's table or its originals.
  GammaRamps rampsFor(std::uint32_t crtc) const;
  // Writes the held originals to the file, or removes it when none is held.
  bool save();

  std::unique_ptr<CrtcGammaSource> connection_;
  std::filesystem::path runtimeFolder_;
  OutputOf outputOf_;
  Logger logger_{"Gamma"};
  std::map<std::uint32_t, Held> held_;
  std::map<std::uint32_t, ChannelTables> applied_;
  std::map<std::uint32_t, DisplayID> displays_;  // whose table each CRTC was given last
  std::set<std::string> noticed_;
  ChannelTables::Components warmth_{1, 1, 1};
};

}  // namespace tarnivox
