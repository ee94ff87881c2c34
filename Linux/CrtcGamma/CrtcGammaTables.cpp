/*
 * Puts dimming tables and a warmth on the CRTCs' gamma ramps and gives the original ramps back,
 * even after a crash. A CRTC is first taken by `hold`, which reads its ramps and saves them to a
 * file; after that `put` sends new ones and keeps the file in step. `held_` has the originals and
 * what was last set, `applied_` the dimming tables without warmth, and `applied_` has entries only
 * for CRTCs in `held_`. At the next start `restoreLeftovers` reads the file an earlier run left,
 * and `restoreAll` undoes everything within a run.
 */
#include "Linux/CrtcGamma/CrtcGammaTables.hpp"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "Entities/Common/Json.hpp"
#include "Entities/Services/Common/RegularFile.hpp"
#include "Linux/CrtcGamma/SavedGammaRamps.hpp"
#include "Platform/Common/AtomicFile.hpp"

namespace tarnivox {

namespace {

bool isUsable(const CrtcGammaSource::Output& output) {
  // Size 0 means the server did not say. The upper bound is the saved file's, since a CRTC is
  // changed only after its ramps were saved.
  return output.gammaSize >= 2 && output.gammaSize <= SavedGammaRamps::maximumSize;
}

QString qPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Whether the CRTC shows `set` still: the same ramps, each entry within the rounding of a 16-bit
// table's level.
bool stillShows(const GammaRamps& shown, const GammaRamps& set) {
  if (shown.size() != set.size()) return false;
  const auto near = [](const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    // The entries are compared as `int`, so the difference may be negative: 32767 and 32768 match,
    // 32766 and 32768 do not.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](int x, int y) { return std::abs(x - y) <= 1; });
  };
  return near(shown.red, set.red) && near(shown.green, set.green) && near(shown.blue, set.blue);
}

// The server key as a file-name part: ":1" is "1", "host:10" "host-10".
std::string fileNamePart(const std::string& key) {
  std::string out;
  for (const char c : key) {
    // A "-" in the key counts as not plain and turns into "_", which leaves "-" to stand for the
    // colon: "my-host:0" becomes "my_host-0".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    out += plain ? c : (c == ':' ? '-' : '_');
  }
  const auto start = out.find_first_not_of('-');
  // Only leading "-" are cut. An empty key, or one of colons alone, has nothing left and becomes
  // "default".
  return start == std::string::npos ? "default" : out.substr(start);
}

}  // namespace

CrtcGammaTables::CrtcGammaTables(std::unique_ptr<CrtcGammaSource> connection, std::filesystem::path runtimeFolder,
                                 OutputOf outputOf)
    : connection_(std::move(connection)), runtimeFolder_(std::move(runtimeFolder)), outputOf_(std::move(outputOf)) {}

std::filesystem::path CrtcGammaTables::savedFile() const {
  return runtimeFolder_ / ("gamma-ramps-" + fileNamePart(connection_->serverKey()) + ".json");
}

// MARK: - The gamma dimming service's tables

std::optional<CrtcGammaSource::Output> CrtcGammaTables::outputFor(DisplayID display) const {
  const auto name = outputOf_ ? outputOf_(display) : std::nullopt;
  if (!name) return std::nullopt;
  for (const auto& output : connection_->outputs())
    if (output.name == *name && isUsable(output)) return output;
  return std::nullopt;
}

bool CrtcGammaTables::acceptsTables(DisplayID display) const { return outputFor(display).has_value(); }

std::optional<ChannelTables> CrtcGammaTables::tablesInEffect(DisplayID display) const {
  const auto output = outputFor(display);
  if (!output) return std::nullopt;
  // The tables as they were given come before the CRTC's ramps, which have the warmth worked in: a
  // caller that built on those would get the warmth twice. For a held CRTC without tables the
  // originals answer for the same reason.
  if (const auto applied = applied_.find(output->crtc); applied != applied_.end()) return applied->second;
  if (const auto held = held_.find(output->crtc); held != held_.end()) return held->second.original.tables();
  const auto ramps = connection_->gamma(output->crtc);
  if (!ramps) return std::nullopt;
  return ramps->tables();
}

std::int32_t CrtcGammaTables::setTables(DisplayID display, const ChannelTables& tables) {
  const auto output = outputFor(display);
  if (!output) return connection_->isBroken() ? disconnected : noCrtc;
  // Must come before `put`, which looks the CRTC up in `held_`.
  if (const auto status = hold(*output); status != 0) return status;
  const auto status = put(output->crtc, GammaRamps::fitted(tables, output->gammaSize, warmth_));
  if (status == 0) {
    // Recorded only once the server took the ramps, so `tablesInEffect` does not report tables
    // that were refused.
    applied_[output->crtc] = tables;
    displays_[output->crtc] = display;
  }
  return status;
}

void CrtcGammaTables::notShown(std::uint32_t crtc) {
  applied_.erase(crtc);
  if (const auto held = held_.find(crtc); held != held_.end()) {
    // What the CRTC really shows becomes `lastSet`: the next `put` then does not take it for
    // another program's change, and the file describes ramps that a later start can recognise.
    if (const auto shown = connection_->gamma(crtc)) held->second.lastSet = *shown;
    save();
  }
}

void CrtcGammaTables::followMovedOutputs() {
  const auto& outputs = connection_->outputs();
  const auto driving = [&](const std::string& name) -> const CrtcGammaSource::Output* {
    for (const auto& output : outputs)
      if (output.name == name) return &output;
    return nullptr;
  };
  // Built anew rather than changed in place, so two outputs that swapped CRTCs, 63 to 64 and 64 to
  // 63, do not overwrite each other's entry.
  std::map<std::uint32_t, Held> held;
  std::map<std::uint32_t, ChannelTables> applied;
  std::map<std::uint32_t, DisplayID> displays;
  bool changed = false;
  for (auto& [crtc, entry] : held_) {
    const auto* now = driving(entry.output);
    // Originals of another size would not fit the new CRTC. When two held outputs now share one
    // CRTC, the entry that came from the lower CRTC number stays.
    if (!now || now->gammaSize != entry.original.size() || held.contains(now->crtc)) {
      logger_.notice("Let go of the gamma ramps of {} (CRTC {}): the output drives no CRTC of that size now",
                     entry.output, crtc);
      changed = true;
      continue;
    }
    changed = changed || now->crtc != crtc;
    if (const auto table = applied_.find(crtc); table != applied_.end()) applied[now->crtc] = table->second;
    if (const auto display = displays_.find(crtc); display != displays_.end()) displays[now->crtc] = display->second;
    held.emplace(now->crtc, std::move(entry));
  }
  held_ = std::move(held);
  applied_ = std::move(applied);
  displays_ = std::move(displays);
  if (changed) save();
}

void CrtcGammaTables::refusedRamps(std::uint32_t crtc) {
  notShown(crtc);
  const auto display = displays_.find(crtc);
  // `notShown` leaves `displays_` alone, so the display is still found here after its tables were
  // dropped.
  if (display != displays_.end() && onRefused) onRefused(display->second, refused);
}

void CrtcGammaTables::restoreSystemTables() {
  // Cleared first, so that `rampsFor` falls back to the originals, with the warmth if there is
  // one. A CRTC stays held while it is warm or when the server did not take its ramps.
  applied_.clear();
  const bool warm = isWarm();
  for (auto it = held_.begin(); it != held_.end();) {
    const auto status = put(it->first, rampsFor(it->first));
    if (status != 0) {
      logger_.error("Could not give {} (CRTC {}) its own gamma ramps: status {}", it->second.output, it->first,
                    status);
    } else if (!warm) {
      it = held_.erase(it);
      continue;
    }
    ++it;
  }
  save();
}

// MARK: - Warmth

bool CrtcGammaTables::isWarm() const { return warmth_ != ChannelTables::Components{1, 1, 1}; }

bool CrtcGammaTables::setWarmth(ChannelTables::Components multipliers) {
  // NaN has to be caught before `clamp`, which would hand it through, and `isWarm` would then stay
  // true. 1.3 becomes 1 and -0.2 becomes 0.
  const auto limited = [](float value) { return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f); };
  warmth_ = {limited(multipliers.red), limited(multipliers.green), limited(multipliers.blue)};
  const bool warm = isWarm();
  bool accepted = true;
  std::set<std::uint32_t> done;
  // A copy, since the gamma calls in the loop go to the object that owns the list.
  const auto outputs = connection_->outputs();
  for (const auto& output : outputs) {
    // Mirrored outputs share a CRTC, which is set once.
    if (!isUsable(output) || !done.insert(output.crtc).second) continue;
    const bool owned = applied_.contains(output.crtc);
    if (!warm && !owned) {
      // Back to its originals, and no longer ours.
      if (held_.contains(output.crtc) && put(output.crtc, held_.at(output.crtc).original) == 0)
        held_.erase(output.crtc);
      continue;
    }
    if (hold(output) != 0 || put(output.crtc, rampsFor(output.crtc)) != 0) accepted = false;
  }
  // Only without warmth can the loop have let CRTCs go, and the file must then lose them too.
  if (!warm) save();
  return accepted;
}

GammaRamps CrtcGammaTables::rampsFor(std::uint32_t crtc) const {
  const Held& held = held_.at(crtc);
  const auto applied = applied_.find(crtc);
  // Neither tables nor warmth: the original ramps go back entry for entry, without the way through
  // tables and `fitted`.
  if (applied == applied_.end() && !isWarm()) return held.original;
  return GammaRamps::fitted(applied == applied_.end() ? held.original.tables() : applied->second,
                            held.original.size(), warmth_);
}

// MARK: - Holding CRTCs

std::int32_t CrtcGammaTables::hold(const CrtcGammaSource::Output& output) {
  if (held_.contains(output.crtc)) return 0;
  const auto current = connection_->gamma(output.crtc);
  if (!current || current->size() != output.gammaSize) return connection_->isBroken() ? disconnected : unreadable;
  // The CRTC still shows its own ramps here, so they are both the original and the last set. If
  // they cannot be saved the entry is taken back and nothing has been sent to the server.
  held_[output.crtc] = {output.name, *current, *current};
  if (save()) return 0;
  held_.erase(output.crtc);
  logger_.error("Left the gamma of {} alone: its original ramps could not be saved", output.name);
  return notSaved;
}

std::int32_t CrtcGammaTables::put(std::uint32_t crtc, const GammaRamps& ramps) {
  Held& held = held_.at(crtc);
  const auto now = connection_->gamma(crtc);
  // Told once for each output, however often the other program sets its ramps.
  if (now && *now != held.lastSet && noticed_.insert(held.output).second)
    logger_.notice("Another program changed the gamma ramps of {} (CRTC {}); Tarnivox's ramps replace them",
                   held.output, crtc);
  // What is set goes to the file before it goes to the server, beside what the CRTC shows until it
  // arrives: only a CRTC that shows one of them is restored after a crash, whenever it came.
  if (held.lastSet != ramps) {
    held.sending = ramps;
    save();
  }
  // Sent even when `lastSet` is the same, as another program may have changed the CRTC since.
  const int status = connection_->setGamma(crtc, ramps);
  if (status == 0) held.lastSet = ramps;
  held.sending.reset();
  return status < 0 ? disconnected : status;
}

// MARK: - The saved file

bool CrtcGammaTables::save() {
  const auto path = savedFile();
  // Nothing is held, so a later start must find nothing to restore.
  if (held_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return true;
  }
  SavedGammaRamps saved{connection_->serverKey(), {}};
  for (const auto& [crtc, held] : held_) {
    // During a `put` the file names the ramps on their way as set and the ones before them as
    // previous; otherwise only `lastSet`, with no previous.
    saved.crtcs.push_back({crtc, held.output, held.original, held.sending.value_or(held.lastSet),
                           held.sending ? std::optional(held.lastSet) : std::nullopt});
  }
  std::error_code error;
  if (!std::filesystem::is_directory(runtimeFolder_, error)) {
    std::filesystem::create_directories(runtimeFolder_, error);
    // Only a folder that was not there yet is closed to other users; an existing one keeps its
    // permissions.
    std::filesystem::permissions(runtimeFolder_, std::filesystem::perms::owner_all, error);
  }
  QString why;
  // The ramps are the running X server's: a restart of the machine makes the file meaningless, so
  // it needs the atomic replacement but not the wait for the disk.
  if (writeFileAtomically(qPath(path), QByteArray::fromStdString(saved.text()), &why, FileLifetime::thisBoot))
    return true;
  logger_.error("Could not save the original gamma ramps to {}: {}", path.string(), why.toStdString());
  return false;
}

int CrtcGammaTables::restoreLeftovers() {
  // Only at start, before this run holds anything: the file is then an earlier run's.
  if (!held_.empty()) return 0;
  const auto path = savedFile();
  removeAtomicWriteLeftovers(qPath(path));
  std::error_code error;
  // `symlink_status` looks at the link itself, so a link to nothing counts as a file, fails to be
  // read below and is discarded.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return 0;
  const auto discard = [&] { std::filesystem::remove(path, error); };
  SavedGammaRamps saved;
  try {
    saved = SavedGammaRamps::parse(readOwnRegularFile(qPath(path), SavedGammaRamps::maximumFileBytes));
  } catch (const std::exception& failure) {
    logger_.error("Skipped the saved gamma ramps in {}, nothing restored: {}", path.string(), failure.what());
    discard();
    return 0;
  }
  // The file's name is a simplified form of the key, so the full key inside decides.
  if (saved.display != connection_->serverKey()) {
    logger_.error("Skipped the saved gamma ramps in {}: they belong to {} {}, not {}", path.string(),
                  connection_->serverKind(), saved.display, connection_->serverKey());
    discard();
    return 0;
  }
  const auto outputs = connection_->outputs();
  int restored = 0;
  for (const auto& entry : saved.crtcs) {
    // Both must match: an output that moved to another CRTC since then is left alone.
    const auto found = std::find_if(outputs.begin(), outputs.end(), [&](const auto& output) {
      return output.name == entry.output && output.crtc == entry.crtc;
    });
    if (found == outputs.end()) {
      logger_.error("Skipped the saved gamma ramps of {} (CRTC {}): the output does not drive that CRTC", entry.output,
                    entry.crtc);
      continue;
    }
    if (found->gammaSize != entry.original.size()) {
      logger_.error("Skipped the saved gamma ramps of {} (CRTC {}): {} entries, the CRTC takes {}", entry.output,
                    entry.crtc, entry.original.size(), found->gammaSize);
      continue;
    }
    const auto shown = connection_->gamma(entry.crtc);
    const auto showsOurs = [&](const std::optional<GammaRamps>& set) { return set && stillShows(*shown, *set); };
    // `!shown` is tested first because `showsOurs` dereferences it. Either set of ramps will do,
    // as the earlier run may have ended before or after its last one arrived.
    if (!shown || (!showsOurs(entry.set) && !showsOurs(entry.previous))) {
      logger_.notice("Left the gamma ramps of {} (CRTC {}) as they are: they are not the ones an earlier run set "
                     "(another program's, or another server's)",
                     entry.output, entry.crtc);
      continue;
    }
    if (const int status = connection_->setGamma(entry.crtc, entry.original); status != 0) {
      logger_.error("Could not restore the saved gamma ramps of {} (CRTC {}): status {}", entry.output, entry.crtc,
                    status);
      continue;
    }
    ++restored;
    logger_.notice("Restored the gamma ramps of {} (CRTC {}) that an earlier run left changed", entry.output,
                   entry.crtc);
  }
  // Entries that were skipped or refused go with the file, so they are tried once.
  discard();
  return restored;
}

void CrtcGammaTables::restoreAll() {
  applied_.clear();
  // The warmth goes as well, unlike in `restoreSystemTables`, so a later `rampsFor` gives plain
  // originals.
  warmth_ = {1, 1, 1};
  for (auto it = held_.begin(); it != held_.end();) {
    if (const auto status = put(it->first, it->second.original); status != 0) {
      logger_.error("Could not restore the gamma ramps of {} (CRTC {}): status {}", it->second.output, it->first,
                    status);
      // A CRTC that failed stays held, so the `save` below keeps it in the file for the next
      // start; when all succeeded the file is removed.
      ++it;
      continue;
    }
    it = held_.erase(it);
  }
  save();
}

}  // namespace tarnivox
