/*
 * Keeps filters by hardware key and turns them into render passes. A change goes through set,
 * which updates the peers, stores everything and schedules a push; the push copies what it needs
 * on the main thread, bakes in the background and delivers back on the main thread. Tables take a
 * similar path: they are read and parsed in the background, put into luts_, and picked up by the
 * next push. Work that outlives the model is held off by alive_, and a bake overtaken by a newer
 * one by the counter bakes_.
 */
#include "Features/VideoFilters/VideoFilterModel.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Services/Common/MainThreadCompletion.hpp"
#include "Entities/Services/Common/RegularFile.hpp"
#include "Entities/VideoFilter/LUTReference.hpp"
#include "Entities/VideoFilter/VideoFilterPass.hpp"
#include "Shared/Common/BlockingWork.hpp"

namespace tarnivox {

namespace {

// Runs `work` through `run` and resumes the awaiting task on the main thread with its result.
template <class T>
MainThreadCompletion<T> inBackground(const VideoFilterModel::BackgroundRunner& run, std::function<T()> work) {
  // The work has to turn its own exceptions into a result, as nothing here catches them on the
  // background thread.
  return MainThreadCompletion<T>([run, work = std::move(work)](typename MainThreadCompletion<T>::Complete complete) {
    run([work, complete] { complete(work()); });
  });
}

// The whole of a ".cube" file: a regular file only, opened without waiting, and refused when it
// is larger than any table can be. Throws std::runtime_error saying why.
std::string readCube(const std::filesystem::path& path) {
  return readRegularFile(QFile::decodeName(QByteArray::fromStdString(path.native())), LUT3D::maximumFileSize);
}

// Only the last extension goes: "Warm.v2.cube" gives "Warm.v2".
std::string fileStem(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.stem().native())).toStdString();
}

}  // namespace

VideoFilterModel::BackgroundRunner VideoFilterModel::threadPool() {
  return [](std::function<void()> work) { blockingWorkPool().start(std::move(work)); };
}

VideoFilterModel::VideoFilterModel(VideoFilterService& service, DisplayRepository& repository,
                                   std::filesystem::path lutDirectory, SettingsStore& defaults, Clock& clock,
                                   BackgroundRunner background, QObject* parent)
    : QObject(parent),
      service_(service),
      repository_(repository),
      defaults_(defaults),
      clock_(clock),
      lutDirectory_(std::move(lutDirectory)),
      background_(std::move(background)) {
  // Until the owner sets these hooks, a display has no peers, stands on its own screen and has no
  // known luminance.
  peers = [](const std::string&) { return std::set<std::string>(); };
  screen = [](DisplayID display) { return display; };
  currentNits = [](DisplayID) { return std::optional<double>(); };
  // Has to come before loadLUTs, which takes the names of the tables to load from the filters read
  // here.
  readStored();
  std::weak_ptr<bool> alive = alive_;
  service_.onFailure = [this, alive](DisplayID display, const std::string& message) {
    if (alive.expired()) return;
    log_.error("Filter window on {} stopped: {}", display, message);
    setLastError("Окно фильтра закрыто: " + message);
  };
  // The service reports the screen a window stood on, while areas_ holds display ids. Several ids
  // can map to that one screen, so all matches are collected first and erased afterwards, with one
  // signal for the lot.
  service_.onAreaClosed = [this, alive](DisplayID closed) {
    if (alive.expired()) return;
    std::set<DisplayID> gone;
    for (const DisplayID id : areas_)
      if (screen(id) == closed) gone.insert(id);
    if (gone.empty()) return;
    for (const DisplayID id : gone) areas_.erase(id);
    emit areasChanged();
    bool clicks = false;
    // The erase stands on the left of the "or": the other way round, the first hit would skip the
    // erase for the remaining ids.
    for (const DisplayID id : gone) clicks = passingClicks_.erase(id) > 0 || clicks;
    if (clicks) emit passingClicksChanged();
  };
  loadLUTs();
}

VideoFilterModel::~VideoFilterModel() {
  stopLoads_.request_stop();
  *alive_ = false;
  // Expires the weak pointers that the callbacks and the suspended tasks test before they touch
  // the model.
  alive_.reset();
  service_.onFailure = nullptr;
  service_.onAreaClosed = nullptr;
}

void VideoFilterModel::readStored() {
  if (const auto stored = defaults_.jsonData(filtersKey)) {
    if (stored->is_object()) {
      // Each entry is decoded on its own, so one that fails does not cost the other displays their
      // filters.
      for (const auto& [key, value] : stored->items()) {
        try {
          std::optional<std::string> droppedLUT;
          VideoFilter filter = VideoFilter::fromStoredJson(value, droppedLUT);
          if (droppedLUT) log_.error("Stored video filter of {}: its LUT is left out: {}", key, *droppedLUT);
          // Having no entry already means the identity filter, so a stored identity is not kept.
          if (!filter.isIdentity()) filters_.emplace(key, std::move(filter));
        } catch (const DecodingError& error) {
          log_.error("Stored video filter of {} does not read; kept as it is: {}", key, error.what());
          unreadable_.emplace(key, value);
        }
      }
    } else {
      log_.error("Stored video filters are not a dictionary; starting without filters");
    }
  }
  if (const auto stored = defaults_.value(coversKey)) {
    if (const auto* array = stored->get<PropertyArray>()) {
      for (const auto& element : *array)
        if (const auto* key = element.get<std::string>()) covered_.insert(*key);
    }
  }
}

// Rewrites the whole dictionary. A key is in one of the two maps at most, because set removes it
// from unreadable_ before it stores a filter, so neither loop overwrites the other's entries.
void VideoFilterModel::saveFilters() {
  Json out = Json::object();
  for (const auto& [key, value] : unreadable_) out[key] = value;
  for (const auto& [key, filter] : filters_) out[key] = filter.toJson();
  try {
    defaults_.setJsonData(filtersKey, out);
  } catch (const std::exception& error) {
    // Text that JSON cannot carry: the stored filters stay as they were.
    log_.error("Video filters not stored: {}", error.what());
  }
}

void VideoFilterModel::setLastError(std::optional<std::string> text) {
  assignIfChanged(lastError_, std::move(text), [&] { emit lastErrorChanged(); });
}

VideoFilter VideoFilterModel::filter(DisplayID display) const {
  const auto it = filters_.find(repository_.hardwareKey(display));
  return it == filters_.end() ? VideoFilter() : it->second;
}

void VideoFilterModel::set(const VideoFilter& filter, DisplayID display) {
  const std::string key = repository_.hardwareKey(display);
  std::set<std::string> group = peers(key);
  // The display's own key is added here, so it gets the filter whatever peers returns.
  group.insert(key);
  const bool identity = filter.isIdentity();
  for (const auto& member : group) {
    // A new filter, the identity included, replaces a stored entry that could not be read.
    unreadable_.erase(member);
    const auto it = filters_.find(member);
    if (identity) {
      if (it == filters_.end()) continue;
      filters_.erase(it);
    } else if (it == filters_.end()) {
      filters_.emplace(member, filter);
    } else if (it->second == filter) {
      continue;
    } else {
      it->second = filter;
    }
    // Sent once per key that really changed, from inside the loop: a slot may still find the old
    // filter on peers that come later. With A and B in a group and B already holding the filter,
    // setting it on A signals once.
    emit filtersChanged();
  }
  // Also runs when no filter changed, since an unreadable entry may have been dropped above.
  saveFilters();
  schedulePush();
}

bool VideoFilterModel::isCovered(DisplayID display) const {
  return covered_.contains(repository_.hardwareKey(display));
}

bool VideoFilterModel::canCapture() {
  // The request is made only when access is not already there. The flag below is rewritten on each
  // attempt, so it clears as soon as one is granted.
  const bool granted = service_.hasCapturePermission() || service_.requestCapturePermission();
  assignIfChanged(needsPermission_, !granted, [&] { emit needsPermissionChanged(); });
  return granted;
}

void VideoFilterModel::setCovered(bool on, DisplayID display) {
  setLastError(std::nullopt);
  if (on && !canCapture()) return;
  // Covers are remembered by hardware key, not display id, so the choice still applies when the
  // display returns under another id.
  const std::string key = repository_.hardwareKey(display);
  const bool changed = on ? covered_.insert(key).second : covered_.erase(key) > 0;
  if (changed) emit coveredChanged();
  PropertyArray stored;
  for (const auto& k : covered_) stored.emplace_back(k);
  defaults_.setValue(coversKey, PropertyValue(std::move(stored)));
  // No passes need baking for a cover, so this goes out at once instead of waiting for a push.
  pushCovers();
}

// Hands the service the complete set of screens, not a difference. Covered displays that are
// offline are left out but stay in covered_, and two displays on one screen give a single entry.
void VideoFilterModel::pushCovers() {
  std::set<DisplayID> screens;
  for (const DisplayID id : online_)
    if (covered_.contains(repository_.hardwareKey(id))) screens.insert(screen(id));
  service_.cover(std::move(screens));
}

void VideoFilterModel::setArea(bool on, DisplayID display) {
  setLastError(std::nullopt);
  const DisplayID target = screen(display);
  if (on) {
    // Without capture access the display does not enter areas_, so the set never lists a window
    // that was not asked for.
    if (!canCapture()) return;
    if (areas_.insert(display).second) emit areasChanged();
    // Called even when the display is already in areas_; only the signal depends on a change.
    service_.showArea(target);
    return;
  }
  if (areas_.erase(display) > 0) emit areasChanged();
  if (passingClicks_.erase(display) > 0) emit passingClicksChanged();
  service_.closeArea(target);
}

void VideoFilterModel::setAreaPassesClicks(bool on, DisplayID display) {
  const bool changed = on ? passingClicks_.insert(display).second : passingClicks_.erase(display) > 0;
  if (changed) emit passingClicksChanged();
  service_.setAreaPassesClicks(on, screen(display));
}

void VideoFilterModel::displaysChanged(std::vector<DisplayID> online) {
  online_ = std::move(online);
  // A copy, because setArea erases from areas_ during the loop.
  const std::set<DisplayID> before = areas_;
  for (const DisplayID id : before)
    if (std::find(online_.begin(), online_.end(), id) == online_.end()) setArea(false, id);
  schedulePush();
}

void VideoFilterModel::brightnessChanged() {
  for (const auto& [key, filter] : filters_) {
    // One filter with a white level is enough: the push rebuilds the passes of all online
    // displays, so the search stops there.
    if (filter.whiteNits) {
      schedulePush();
      return;
    }
  }
}

// The first change starts the timer and later ones join it without restarting it, so a steady
// stream of changes cannot hold a push back. Changes at 0, 5 and 12 ms make one push at 16 ms;
// another at 20 ms makes the next at 36 ms.
void VideoFilterModel::schedulePush() {
  if (pendingPush_) return;
  pendingPush_ = clock_.schedule(pushDelay, [this] {
    // Cleared before the push starts, so that a change arriving while the bake runs can schedule
    // another.
    pendingPush_.reset();
    (void)push();
  });
}

QCoro::Task<void> VideoFilterModel::push() {
  const int generation = ++bakes_;
  std::vector<PushItem> items;
  items.reserve(online_.size());
  // Everything that needs the model is read here, on the main thread. The bake gets copies and a
  // shared pointer to each table, so a filter edit or a table's removal meanwhile does not disturb
  // it.
  for (const DisplayID id : online_) {
    PushItem item{filter(id), screen(id), nullptr, 1};
    if (item.filter.lut) {
      // A table that is not loaded, or not yet, leaves the pointer null; the filter itself still
      // takes part.
      if (const auto it = luts_.find(item.filter.lut->file); it != luts_.end()) item.lut = it->second;
    }
    item.whiteGain = item.filter.whiteGain(currentNits(id));
    items.push_back(std::move(item));
  }
  const std::weak_ptr<bool> alive = alive_;
  using Passes = std::optional<std::map<DisplayID, VideoFilterPass>>;
  auto bake = [items = std::move(items)]() -> Passes {
    try {
      std::map<DisplayID, VideoFilterPass> baked;
      for (const auto& item : items) {
        if (item.filter.isIdentity()) continue;
        // When two displays share a screen, the later one in online_ with a filter other than the
        // identity wins.
        baked.insert_or_assign(item.screen, VideoFilterPass(item.filter, item.lut.get(), item.whiteGain));
      }
      return baked;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  Passes passes = co_await inBackground<Passes>(background_, std::move(bake));
  // A failed bake delivers nothing, so the service keeps the passes it had.
  if (alive.expired() || !passes) co_return;
  // If push 4 finishes after push 5 has begun, bakes_ is 5 and the older result is dropped, in
  // whatever order the bakes end.
  if (bakes_ != generation) co_return;  // a newer push delivers
  service_.setPasses(std::move(*passes));
  pushCovers();
}

// Counts the filters of all displays, online or not, so the table of a disconnected display is not
// treated as unused.
std::set<std::string> VideoFilterModel::usedLUTs() const {
  std::set<std::string> used;
  for (const auto& [key, filter] : filters_)
    if (filter.lut) used.insert(filter.lut->file);
  return used;
}

void VideoFilterModel::loadLUTs() {
  const std::set<std::string> names = usedLUTs();
  if (names.empty()) return;
  const std::weak_ptr<bool> alive = alive_;
  struct Loaded {
    std::map<std::string, std::shared_ptr<const LUT3D>> tables;
    // Why files that are there could not be read.
    std::vector<std::string> failures;
  };
  // The coroutine gets its values as parameters, which are copied into its frame. Captures would
  // live in the closure, which is destroyed when loadLUTs returns, while the task may still be
  // suspended.
  auto load = [](VideoFilterModel* self, std::weak_ptr<bool> living, std::set<std::string> wanted,
                 std::filesystem::path folder, BackgroundRunner background, std::stop_token stop) -> QCoro::Task<void> {
    auto work = [wanted, folder, stop] {
      Loaded out;
      for (const auto& name : wanted) {
        // The model is gone (the application quits): the tables are no longer wanted.
        if (stop.stop_requested()) break;
        const auto path = folder / name;
        try {
          const std::string bytes = readCube(path);
          if (stop.stop_requested()) break;
          out.tables.emplace(name, std::make_shared<const LUT3D>(LUT3D::fromFileBytes(bytes)));
        } catch (const LUT3D::ParseError&) {
          // A broken table: the filter renders without it.
        } catch (const std::exception& error) {
          // A missing file is left out silently, like a broken one.
          std::error_code code;
          // symlink_status does not follow links, so a link whose target is gone counts as present
          // and is reported.
          if (std::filesystem::exists(std::filesystem::symlink_status(path, code))) out.failures.emplace_back(error.what());
        } catch (...) {
          out.failures.push_back(path.string() + ": an unexpected failure");
        }
      }
      return out;
    };
    Loaded loaded = co_await inBackground<Loaded>(background, std::move(work));
    if (living.expired()) co_return;
    for (const auto& failure : loaded.failures) self->log_.error("Stored LUT left out: {}", failure);
    // Does not replace a table already held under that name.
    for (auto& [name, table] : loaded.tables) self->luts_.try_emplace(name, std::move(table));
    // Pushes made before this point baked without these tables, so the filters are rendered again.
    self->schedulePush();
  };
  (void)load(this, alive, names, lutDirectory_, background_, stopLoads_.get_token());
}

QCoro::Task<void> VideoFilterModel::importLUT(std::filesystem::path source, DisplayID display) {
  setLastError(std::nullopt);
  // A random name keeps two imports of the same source from overwriting each other.
  const std::string file = Uuid::random().string() + ".cube";
  const std::filesystem::path folder = lutDirectory_;
  // Marked before the background work starts: the copy exists on disk before any filter names it,
  // and a clean-up run by another import or removal would otherwise delete it.
  importing_.insert(file);
  const std::weak_ptr<bool> alive = alive_;
  struct Outcome {
    std::shared_ptr<const LUT3D> table;
    std::string error;
  };
  auto read = [source, folder, file]() -> Outcome {
    try {
      // Read once; the same bytes are parsed and copied.
      const std::string bytes = readCube(source);
      // Parsed before the folder or the copy is created, so a file that is no table leaves nothing
      // behind.
      auto table = std::make_shared<const LUT3D>(LUT3D::fromFileBytes(bytes));
      std::error_code code;
      std::filesystem::create_directories(folder, code);
      if (code) return {nullptr, "cannot create " + folder.string() + ": " + code.message()};
      // The bytes that were parsed, written whole under the new name or not at all.
      QSaveFile copy(QFile::decodeName(QByteArray::fromStdString((folder / file).native())));
      // QSaveFile writes to a temporary file, and commit renames it into place. A short write or a
      // failed commit therefore never shows up under the final name.
      if (!copy.open(QIODevice::WriteOnly) ||
          copy.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
          !copy.commit())
        return {nullptr, "cannot write " + (folder / file).string() + ": " + copy.errorString().toStdString()};
      return {std::move(table), {}};
    } catch (const std::exception& error) {
      // Not a table, not a readable regular file, larger than any table, or memory running out.
      return {nullptr, error.what()};
    } catch (...) {
      return {nullptr, "an unexpected failure"};
    }
  };
  Outcome outcome = co_await inBackground<Outcome>(background_, std::move(read));
  if (alive.expired()) co_return;
  importing_.erase(file);
  if (!outcome.table) {
    log_.error("LUT import failed: {}", outcome.error);
    setLastError(std::string(importFailedText));
    co_return;
  }
  // The table goes in before set schedules the push, so that push already finds it.
  luts_[file] = outcome.table;
  // Read after the wait, not before, so that edits made to the filter during the import are kept.
  VideoFilter updated = filter(display);
  // Shown under the table's own title if it has one, else under the source file's name without its
  // extension.
  updated.lut = LUTReference{file, outcome.table->title.value_or(fileStem(source))};
  set(updated, display);
  removeUnusedLUTs();
}

// Goes through set, so the peers lose the table too. The clean-up has to follow, since the file
// counts as used until the filters have changed.
void VideoFilterModel::removeLUT(DisplayID display) {
  VideoFilter updated = filter(display);
  updated.lut.reset();
  set(updated, display);
  removeUnusedLUTs();
}

void VideoFilterModel::removeUnusedLUTs() {
  const std::set<std::string> used = usedLUTs();
  std::error_code code;
  std::filesystem::directory_iterator entries(lutDirectory_, code);
  // A folder that cannot be opened, for instance because nothing was ever imported, leaves nothing
  // to clean.
  if (code) return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Only our own copies: anything else the folder holds is left alone, as are copies still
    // being written.
    if (used.contains(name) || importing_.contains(name) || !LUTReference::isValidFileName(name)) continue;
    std::error_code statusCode;
    // The link itself is examined, not its target, so a symbolic link is not a regular file here
    // and stays.
    if (!std::filesystem::is_regular_file(entry.symlink_status(statusCode))) continue;
    std::error_code removeCode;
    if (!std::filesystem::remove(entry.path(), removeCode))
      log_.error("Unused LUT {} not removed: {}", name, removeCode.message());
    // Drops the model's hold on the table; a bake in progress keeps its own shared pointer.
    luts_.erase(name);
  }
}

}  // namespace tarnivox
