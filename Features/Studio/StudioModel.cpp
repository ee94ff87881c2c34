/*
 * Runs the studio: splits one physical display into virtual tiles, shows them there through the
 * compositor and puts the arrangement back afterwards. start() records its progress in run_ and
 * pauses between steps; stop() takes run_ away and raises generation_, which a paused coroutine
 * checks before it goes on. displaysChanged() sorts the online displays, stops a run that no
 * longer fits and queues restarts and auto-starts. restoreSettled() carries out that queue, so it
 * has to be called after the display changes have calmed down. Settings are written to the store
 * as they change and read back in the constructor.
 */
#include "Features/Studio/StudioModel.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Features/Studio/StudioError.hpp"

namespace tarnivox {

namespace {

const QString unstableText = QStringLiteral("«Студия» не запустилась: экран менял режим при каждом запуске");
const QString noTargetText = QStringLiteral("Выберите экран для «Студии»");
const QString startFailedText = QStringLiteral("Не удалось запустить «Студию»");
const QString stoppedText = QStringLiteral("Студия остановлена: ");
const QString moveFailedText = QStringLiteral("Не удалось перенести панель задач");

// Width, height and both pixel sizes; the mode number and the rate do not count.
bool sameSize(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight;
}

// The pointer refers into the vector that was passed in, so callers keep that vector in a variable
// for as long as they use the result.
const Display* findDisplay(const std::vector<Display>& displays, DisplayID id) {
  const auto it = std::find_if(displays.begin(), displays.end(), [id](const Display& d) { return d.id() == id; });
  return it == displays.end() ? nullptr : &*it;
}

// The Dock comes to the main display once the arrangement has settled; holds no model.
QCoro::Task<void> moveDockLater(Clock& clock, DockService& dock, Duration delay, bool orphanedOnly) {
  // Both services are held by reference and must outlive this wait.
  co_await clock.sleep(delay);
  dock.moveToMainDisplay(orphanedOnly);
}

}  // namespace

StudioModel::StudioModel(VirtualDisplayService& virtualDisplays, DisplayArrangementService& arrangement,
                         DisplayRepository& repository, StudioCompositor& compositor, DockService& dock,
                         SettingsStore& defaults, Clock& clock, Duration settleDelay, QObject* parent)
    : QObject(parent),
      virtualDisplays_(virtualDisplays),
      arrangement_(arrangement),
      repository_(repository),
      compositor_(compositor),
      dock_(dock),
      defaults_(defaults),
      clock_(clock),
      settleDelay_(settleDelay) {
  // By default no name is known, and name() uses the one stored in the trigger.
  knownName = [](const std::string&) { return std::optional<std::string>(); };

  layout_ = StudioLayout::fromRawValue(defaults_.stringValue(layoutKey)).value_or(StudioLayout::two);
  if (const auto json = defaults_.jsonData(targetDisplayKey)) {
    try {
      // An unreadable value leaves savedTarget_ empty, which lets the plain hardware key below
      // stand in, without a name and as an external display.
      savedTarget_ = DisplayIdentity::fromJson(*json);
    } catch (const std::exception&) {
    }
  }
  if (!savedTarget_) {
    if (const auto value = defaults_.value(targetKey); value && value->is<std::string>())
      savedTarget_ = DisplayIdentity(*value->get<std::string>(), "", false);
  }
  if (const auto json = defaults_.jsonData(autoStartKey)) {
    try {
      autoStart_ = StudioAutoStart::fromJson(*json);
    } catch (const std::exception&) {
      // Unreadable auto-start settings count as the default ones.
      autoStart_ = StudioAutoStart();
    }
  }
  turnsOffOthers_ = defaults_.boolValue(turnOffOthersKey);
  limitsTo60Hz_ = defaults_.boolValue(limit60HzKey);
  // A dictionary from a layout's raw value to a tile index. Entries with an unknown layout or a
  // value that is not an integer are skipped one by one, so the others survive.
  if (const auto value = defaults_.value(mainTileKey))
    if (const auto* dictionary = value->get<PropertyDictionary>())
      for (const auto& [key, entry] : *dictionary) {
        const auto layout = StudioLayout::fromRawValue(key);
        const auto* index = entry.get<std::int64_t>();
        if (layout && index) mainChoices_[*layout] = static_cast<int>(*index);
      }

  // A capture failure ends an active studio, and lastError_ then says why. When the studio is not
  // active the report is ignored.
  compositor_.onFailure = [this, alive = std::weak_ptr<bool>(alive_)](const std::string& text) {
    if (alive.expired() || !isActive()) return;
    logger_.error("Studio capture failed: {}", text);
    stop();
    setLastError(stoppedText + QString::fromStdString(text));
  };
}

// The compositor's hook stays: it does nothing once the model is gone.
StudioModel::~StudioModel() { *alive_ = false; }

// MARK: - State and settings

void StudioModel::setState(State state) {
  assignIfChanged(state_, state, [&] { emit stateChanged(); });
}

void StudioModel::setLastError(std::optional<QString> text) {
  assignIfChanged(lastError_, std::move(text), [&] { emit lastErrorChanged(); });
}

void StudioModel::setTiles(std::set<DisplayID> tiles) {
  assignIfChanged(tiles_, std::move(tiles), [&] { emit tilesChanged(); });
}

void StudioModel::setMovingMain(bool moving) {
  // Shares mainMoveChanged with setMainMoveError(), so listeners must read both values when it
  // arrives.
  assignIfChanged(isMovingMain_, moving, [&] { emit mainMoveChanged(); });
}

void StudioModel::setMainMoveError(std::optional<QString> text) {
  assignIfChanged(mainMoveError_, std::move(text), [&] { emit mainMoveChanged(); });
}

void StudioModel::setAutoStartNotice(std::optional<AutoStartNotice> notice) {
  assignIfChanged(autoStartNotice_, std::move(notice), [&] { emit autoStartNoticeChanged(); });
}

void StudioModel::setLayout(StudioLayout layout) {
  defaults_.setValue(layoutKey, PropertyValue(std::string(layout.rawValue())));
  assignIfChanged(layout_, layout, [&] { emit layoutChanged(); });
}

void StudioModel::setLimitsTo60Hz(bool on) {
  defaults_.setValue(limit60HzKey, PropertyValue(on));
  assignIfChanged(limitsTo60Hz_, on, [&] { emit limitsTo60HzChanged(); });
}

void StudioModel::setTurnsOffOthers(bool on) {
  // Unlike the setters above, this one acts on a running studio, so an unchanged value returns
  // before displays are switched again. Outside a run the flag is only stored, and start() reads
  // it later.
  if (on == turnsOffOthers_) return;
  turnsOffOthers_ = on;
  defaults_.setValue(turnOffOthersKey, PropertyValue(on));
  emit turnsOffOthersChanged();
  if (state_ != State::running) return;
  if (on)
    turnOffOthers();
  else
    turnOthersBackOn();
}

// The physical display the user chose. coveredDisplay() below names the display whose image it
// shows, which differs while it mirrors a virtual one.
std::optional<DisplayID> StudioModel::activeTarget() const {
  if (!isActive() || !run_) return std::nullopt;
  return run_->target;
}

std::optional<DisplayID> StudioModel::coveredDisplay() const {
  if (state_ != State::running || !run_) return std::nullopt;
  return run_->screen;
}

// Display ids are used for the current session's lookups; the identity built here is what gets
// saved and matched when a display comes back.
DisplayIdentity StudioModel::identity(const Display& display) const {
  return DisplayIdentity(repository_.hardwareKey(display.id()), display.systemName(), display.isBuiltIn());
}

std::vector<DisplayIdentity> StudioModel::identities(const std::vector<Display>& displays) const {
  std::vector<DisplayIdentity> result;
  result.reserve(displays.size());
  for (const auto& display : displays) result.push_back(identity(display));
  return result;
}

// screens_ has an entry only for displays that mirror a virtual one; the rest stand for
// themselves.
Display StudioModel::screenOf(const Display& display) const {
  const auto it = screens_.find(display.id());
  return it == screens_.end() ? display : it->second;
}

// Finds the target from the strictest test to the loosest: the exact display picked, the first
// with the saved hardware key, the identity's own match, and at last a default.
std::optional<Display> StudioModel::target() const {
  if (savedTarget_) {
    if (pickedTarget_) {
      const auto* picked = findDisplay(availableTargets_, *pickedTarget_);
      // Displays can share a hardware key, so the picked id tells them apart. The key is compared
      // as well, in case that id now belongs to a different display.
      if (picked && repository_.hardwareKey(picked->id()) == savedTarget_->hardwareKey) return *picked;
    }
    const auto known = identities(availableTargets_);
    for (std::size_t i = 0; i < known.size(); ++i)
      if (known[i].hardwareKey == savedTarget_->hardwareKey) return availableTargets_[i];
    if (const auto index = savedTarget_->match(known)) return availableTargets_[static_cast<std::size_t>(*index)];
  }
  // The widest external display: by aspect ratio, then by pixel width; the earliest on a tie.
  const Display* best = nullptr;
  double bestRatio = 0;
  std::int64_t bestWidth = 0;
  for (const auto& display : availableTargets_) {
    // The built-in display is not taken by default; it has to be selected.
    if (display.isBuiltIn()) continue;
    double ratio = 0;
    std::int64_t width = 0;
    if (const auto& mode = display.currentMode(); mode && mode->pixelHeight >= 1) {
      ratio = static_cast<double>(mode->pixelWidth) / static_cast<double>(mode->pixelHeight);
      width = mode->pixelWidth;
    }
    // A 3440 by 1440 display (2.39) beats one of 3840 by 2160 (1.78) despite fewer pixels. One
    // without a known mode has ratio 0 and wins only when nothing better follows.
    if (!best || ratio > bestRatio || (ratio == bestRatio && width > bestWidth)) {
      best = &display;
      bestRatio = ratio;
      bestWidth = width;
    }
  }
  return best ? std::optional<Display>(*best) : std::nullopt;
}

std::optional<DisplayMode> StudioModel::targetMode() const {
  const auto chosen = target();
  if (!chosen) return std::nullopt;
  // While the target mirrors a virtual display, that display's mode decides the canvas, not the
  // panel's own.
  if (const auto it = screens_.find(chosen->id()); it != screens_.end() && it->second.currentMode())
    return it->second.currentMode();
  return chosen->currentMode();
}

void StudioModel::select(const Display& display) { setTarget(identity(display), display.id()); }

void StudioModel::setTarget(std::optional<DisplayIdentity> identity, std::optional<DisplayID> picked) {
  // Compared before the assignments. The settings below are written either way, but the signal
  // goes out only for a real change.
  const bool changed = savedTarget_ != identity || pickedTarget_ != picked;
  savedTarget_ = identity;
  pickedTarget_ = picked;
  if (identity) {
    try {
      defaults_.setJsonData(targetDisplayKey, identity->toJson());
    } catch (const std::exception&) {
      // The constructor prefers the JSON over the plain key, so a stale value left here would
      // bring back the previous target.
      defaults_.remove(targetDisplayKey);
    }
    defaults_.setValue(targetKey, PropertyValue(identity->hardwareKey));
  } else {
    defaults_.remove(targetDisplayKey);
    defaults_.remove(targetKey);
  }
  if (changed) emit targetChanged();
}

// MARK: - Start and stop

void StudioModel::refuse(const QString& text) {
  // Refusals come before run_ is filled, so there are no tiles or arrangement to undo.
  setState(State::off);
  setLastError(text);
}

// Brings the studio up in steps with pauses for the system to settle. Failures after the tiles
// begin to appear go through stop(), which undoes as much as was done.
QCoro::Task<void> StudioModel::start() {
  if (isActive()) co_return;
  // This copy of the flag outlives the model, and the destructor sets it to false. After each
  // co_await it must be checked before any member is touched.
  const auto alive = alive_;
  setLastError(std::nullopt);
  setAutoStartNotice(std::nullopt);
  noticeTimer_.reset();

  if (!virtualDisplays_.isSupported()) {
    refuse(QString::fromStdString(virtualDisplays_.unavailableReason()));
    co_return;
  }
  const Instant now = clock_.monotonicNow();
  // Quick stops older than the window are forgotten, so the refusal below lifts by itself with
  // time.
  std::erase_if(unstableStops_, [&](Instant at) { return now - at > unstableWindow; });
  if (unstableStops_.size() >= unstableLimit) {
    logger_.error("Studio start refused: its target changed right after each of the last starts");
    refuse(unstableText);
    co_return;
  }
  if (!compositor_.hasCapturePermission() && !compositor_.requestCapturePermission()) {
    // Kept apart from off so that the interface can ask for the permission; stop() returns this
    // state to off.
    setState(State::needsPermission);
    co_return;
  }
  const auto chosen = target();
  if (!chosen) {
    refuse(noTargetText);
    co_return;
  }
  const Display screen = screenOf(*chosen);
  std::optional<DisplayMode> mode;
  // The mode is read afresh, since the stored displays date from the last change report; the
  // stored mode is the fallback.
  const auto listed = repository_.displays();
  if (const auto* current = findDisplay(listed, screen.id()); current && current->currentMode())
    mode = current->currentMode();
  else
    mode = screen.currentMode();
  // The width divides the pixel width further down, so a mode without one is refused here.
  if (!mode || mode->width <= 0) {
    refuse(noTargetText);
    co_return;
  }

  setState(State::starting);
  // The number belongs to this start. stop() raises the counter, so a different value after a
  // pause means this run is over.
  const std::uint64_t generation = ++generation_;
  // A display that reports no rate gets the default; the cap lowers faster rates and leaves slower
  // ones alone.
  double rate = mode->refreshRate > 0 ? mode->refreshRate : defaultRefreshRate;
  if (limitsTo60Hz_) rate = std::min(rate, rateCap);
  StudioPlan plan(layout_, Size{static_cast<double>(mode->width), static_cast<double>(mode->height)},
                  static_cast<double>(mode->pixelWidth) / static_cast<double>(mode->width), rate, StudioPlan::gutter);
  // Taken before the first tile exists. It tells new mirroring from old, anchors the tile origins
  // and gives stop() the frames to restore.
  const auto before = arrangement_.placements();
  const std::string key = repository_.hardwareKey(chosen->id());
  std::map<DisplayID, Rect> saved;
  // Mirroring displays are left out, so `saved` holds positions only for those with a place of
  // their own.
  for (const auto& placement : before)
    if (!placement.mirrorOf) saved.emplace(placement.id, placement.frame);
  // Filled before the first tile is created, so stop() can clean up even when creation fails
  // halfway.
  run_.emplace(Run{chosen->id(), DisplayIdentity(key, chosen->systemName(), chosen->isBuiltIn()), screen.id(), *mode,
                   plan, {}, std::move(saved), {}, now});

  try {
    for (const auto& config : plan.configs()) {
      const DisplayID tile = virtualDisplays_.create(config);
      // Recorded tile by tile, so run_ and tiles_ are right even if the next create() throws.
      run_->tiles.push_back(tile);
      setTiles(std::set<DisplayID>(run_->tiles.begin(), run_->tiles.end()));
    }
    // New displays can make the system bring back an arrangement it remembers for that set. This
    // is undone before the pause, so the pause covers that change too.
    undoSavedArrangement(before, *run_);
    co_await clock_.sleep(settleDelay_);
    if (!*alive || generation_ != generation) co_return;
    // The modes come before the origins, because the origins assume tiles at the plan's full size.
    ensureFullSizeModes(run_->tiles, plan.tileSize());
    const auto choice = mainChoice();
    arrangement_.apply(plan.origins(run_->tiles, run_->target, before, dock_.edge(), choice), false);
    std::vector<StudioTileSource> sources;
    for (std::size_t i = 0; i < run_->tiles.size() && i < plan.frames().size(); ++i)
      sources.push_back(StudioTileSource{run_->tiles[i], plan.frames()[i]});
    // Counted now because the vector is moved into the compositor on the next line.
    const auto count = sources.size();
    co_await compositor_.start(screen.id(), std::move(sources), plan.refreshRate());
    if (!*alive || generation_ != generation) co_return;
    setState(State::running);
    logger_.notice("Studio running: {} tiles on display {} (window on {})", count, run_->target, run_->screen);
  } catch (const std::exception& error) {
    // An error from a run that has been stopped or replaced must not stop its successor.
    if (!*alive || generation_ != generation) co_return;
    logger_.error("Studio start failed: {}", error.what());
    stop();
    setLastError(startFailedText);
    co_return;
  }

  // The studio already counts as running here; the Dock and the other displays follow once the new
  // arrangement has settled. A stop during this pause cancels both.
  co_await clock_.sleep(2 * settleDelay_);
  if (!*alive || generation_ != generation) co_return;
  dock_.moveToMainDisplay(false);
  if (turnsOffOthers_) turnOffOthers();
}

// Reverts what the appearance of the tiles set off: displays that started to mirror, and a changed
// mode on the covered screen.
void StudioModel::undoSavedArrangement(const std::vector<DisplayPlacement>& before, const Run& run) {
  std::set<DisplayID> mirroredBefore;
  for (const auto& placement : before)
    if (placement.mirrorOf) mirroredBefore.insert(placement.id);
  for (const auto& placement : arrangement_.placements()) {
    // Mirroring that was there before the start is the user's own and stays.
    if (!placement.mirrorOf || mirroredBefore.contains(placement.id)) continue;
    logger_.notice("Studio: display {} started mirroring with the tiles (a saved arrangement); undoing", placement.id);
    arrangement_.setMirror(placement.id, std::nullopt);
  }
  const auto listed = repository_.displays();
  const auto* screen = findDisplay(listed, run.screen);
  // Without a reported mode there is nothing to compare, so the screen is left as it is.
  if (!screen || !screen->currentMode()) return;
  if (!sameSize(*screen->currentMode(), run.mode)) {
    logger_.notice("Studio: display {} changed its mode with the tiles (a saved arrangement); putting it back",
                   run.screen);
    repository_.apply(run.mode, run.screen);
  }
}

// Puts every tile into its full point size at the sharpest density. With modes of 1720 by 1440
// points at 1720 and 3440 pixels wide, the second wins.
void StudioModel::ensureFullSizeModes(const std::vector<DisplayID>& tiles, Size size) {
  std::map<DisplayID, std::optional<DisplayMode>> current;
  for (const auto& display : repository_.displays()) current.emplace(display.id(), display.currentMode());
  const auto width = static_cast<std::int64_t>(size.width);
  const auto height = static_cast<std::int64_t>(size.height);
  for (const DisplayID tile : tiles) {
    std::optional<DisplayMode> chosen;
    for (const auto& mode : repository_.modes(tile))
      if (mode.width == width && mode.height == height && (!chosen || mode.pixelWidth > chosen->pixelWidth))
        chosen = mode;
    // Thrown into start(), whose handler stops the run and reports the failed start.
    if (!chosen) throw StudioError::modeMissing(tile);
    const auto it = current.find(tile);
    // A tile already in the chosen mode is skipped, which saves a needless mode switch.
    if (it != current.end() && it->second && it->second->id == chosen->id) continue;
    repository_.apply(*chosen, tile);
  }
}

// Called where a display change ends the run, not for an ordinary stop, so switching the studio
// off and on quickly does not count towards the limit in start().
void StudioModel::noteStop(const Run& run) {
  const Instant now = clock_.monotonicNow();
  if (now - run.started < quickStop) unstableStops_.push_back(now);
}

void StudioModel::turnOffOthers() {
  if (!run_) return;
  std::vector<Display> others;
  for (const auto& display : availableTargets_) {
    if (display.id() == run_->target) continue;
    // Displays this run has already turned off are skipped, so a second call affects just those
    // that have joined since.
    if (std::find(run_->turnedOff.begin(), run_->turnedOff.end(), display.id()) != run_->turnedOff.end()) continue;
    others.push_back(display);
  }
  if (others.empty()) return;
  // Noted before the callback runs, so that the list is complete if the callback leads back into
  // the model.
  for (const auto& display : others) run_->turnedOff.push_back(display.id());
  logger_.notice("Studio: turning off {} other display(s)", others.size());
  if (turnOff) turnOff(others);
}

void StudioModel::turnOthersBackOn() {
  if (!run_ || run_->turnedOff.empty()) return;
  // The list is emptied before the callback, and stop() then finds nothing left to turn on a
  // second time.
  const auto ids = std::exchange(run_->turnedOff, {});
  if (turnOn) turnOn(ids);
}

// Ends a run or a start in progress. With neither, it still clears a queued restart, a lost
// target, the permission state and the notice of an auto-start.
void StudioModel::stop() {
  pendingRestart_.reset();
  lostTarget_.reset();
  if (state_ == State::needsPermission) setState(State::off);
  if (autoStartNotice_ && autoStartNotice_->kind == AutoStartNotice::Kind::started) {
    setAutoStartNotice(std::nullopt);
    noticeTimer_.reset();
  }
  if (!run_) return;

  // run_ is emptied before the first signal, so listeners that look at the model already see it
  // stopped. The teardown works from this local copy.
  Run run = std::move(*run_);
  run_.reset();
  // Tells a start() or setMainTile() that is still waiting that its run has ended.
  ++generation_;
  setTiles({});
  setState(State::off);
  setMovingMain(false);
  setMainMoveError(std::nullopt);

  // Capture ends before the tiles it reads from are destroyed.
  compositor_.stop();
  try {
    std::map<DisplayID, Rect> tileFrames;
    std::set<DisplayID> online;
    // The restore needs the frames of the tiles, so it comes before they are destroyed. Displays
    // no longer online are missing from `online`.
    for (const auto& placement : arrangement_.placements()) {
      online.insert(placement.id);
      if (std::find(run.tiles.begin(), run.tiles.end(), placement.id) != run.tiles.end())
        tileFrames.emplace(placement.id, placement.frame);
    }
    arrangement_.apply(StudioPlan::restoreOrigins(run.saved, online, tileFrames), false);
  } catch (const std::exception& error) {
    // A failed restore is only logged: the tiles must still go and the other displays must still
    // come back on.
    logger_.error("Studio: restoring the arrangement failed: {}", error.what());
  }
  for (const auto& config : run.plan.configs()) virtualDisplays_.destroy(config.id());
  if (!run.turnedOff.empty() && turnOn) turnOn(run.turnedOff);
  (void)moveDockLater(clock_, dock_, 2 * settleDelay_, true);
  logger_.notice("Studio stopped");
  // Set only for an auto-started run, which borrowed the layout and target. It is cleared before
  // the setters run, as they emit signals and may lead back here.
  if (manualChoice_) {
    const ManualChoice choice = std::move(*manualChoice_);
    manualChoice_.reset();
    setLayout(choice.layout);
    setTarget(choice.target, choice.picked);
  }
  // Last, so the callback finds the model fully stopped, with the user's own settings in place.
  if (onStopped) onStopped();
}

// MARK: - Main tile

void StudioModel::setMainChoices(std::map<StudioLayout, int> choices) {
  // Stored as a whole under one key, in the form the constructor reads back.
  PropertyDictionary stored;
  for (const auto& [layout, tile] : choices) stored.emplace(std::string(layout.rawValue()), PropertyValue(std::int64_t{tile}));
  defaults_.setValue(mainTileKey, PropertyValue(std::move(stored)));
  assignIfChanged(mainChoices_, std::move(choices), [&] { emit mainChoicesChanged(); });
}

// Choices are kept per layout, so switching layouts and back returns to the tile picked for each.
std::optional<int> StudioModel::mainChoice() const {
  const auto it = mainChoices_.find(layout_);
  return it == mainChoices_.end() ? std::nullopt : std::optional<int>(it->second);
}

// With no choice for this layout, the layout picks the tile from the Dock's edge.
int StudioModel::mainTile() const { return layout_.mainTile(dockEdge(), mainChoice()); }

void StudioModel::chooseMainTile(std::optional<int> tile) {
  // A task runs on by itself once its handle is dropped.
  [[maybe_unused]] auto task = setMainTile(tile);
}

// Stores the choice for the current layout and, during a run, moves the main display to match. An
// empty tile erases the choice; a tile that cannot host the Dock is refused.
QCoro::Task<void> StudioModel::setMainTile(std::optional<int> tile) {
  if (tile && !layout_.canHostDock(*tile, dockEdge())) co_return;
  const auto alive = alive_;
  // Must be read before the choices change, as the comparison below decides whether anything has
  // to move.
  const int oldMain = mainTile();
  auto choices = mainChoices_;
  if (tile)
    choices[layout_] = *tile;
  else
    choices.erase(layout_);
  setMainChoices(std::move(choices));
  // Outside a run storing is enough, since start() reads the choice. Picking the tile that is main
  // already also ends here, but it stays stored as a manual choice.
  if (state_ != State::running || !run_ || mainTile() == oldMain) co_return;

  // Marks this move as the newest. If tile 1 is chosen and then tile 2 during the wait, the first
  // call finds the counter raised and leaves both the Dock and the busy flag to the second.
  const std::uint64_t move = ++mainMoves_;
  const std::uint64_t generation = generation_;
  setMovingMain(true);
  setMainMoveError(std::nullopt);
  try {
    arrangement_.apply(run_->plan.origins(run_->tiles, run_->target, arrangement_.placements(), dockEdge(), tile),
                       false);
  } catch (const std::exception& error) {
    logger_.error("Studio: moving the main tile failed: {}", error.what());
    setMainMoveError(moveFailedText);
    if (mainMoves_ == move) setMovingMain(false);
    co_return;
  }
  co_await clock_.sleep(2 * settleDelay_);
  if (!*alive) co_return;
  // The Dock follows only if the same run is still on and no later move has begun.
  if (generation_ == generation && mainMoves_ == move) {
    dock_.moveToMainDisplay(false);
    if (mainMoves_ == move) setMovingMain(false);
  } else if (mainMoves_ == move) {
    setMovingMain(false);
  }
}

// MARK: - Display changes and auto-start

void StudioModel::displaysChanged(const std::vector<Display>& online) {
  // Placements carry the mirroring that the display list lacks; masterOf() looks up whom a display
  // mirrors.
  std::map<DisplayID, DisplayPlacement> placements;
  for (const auto& placement : arrangement_.placements()) placements.emplace(placement.id, placement);
  const auto masterOf = [&](DisplayID id) -> std::optional<DisplayID> {
    const auto it = placements.find(id);
    return it == placements.end() ? std::nullopt : it->second.mirrorOf;
  };
  std::vector<Display> physical;
  std::vector<Display> available;
  std::vector<Display> connected;
  std::map<DisplayID, Display> screens;
  std::set<DisplayID> realMirrors;
  for (const auto& display : online) {
    const auto master = masterOf(display.id());
    // A physical display that mirrors a virtual one remains a possible target, and screens_ notes
    // which display it really shows.
    if (master && virtualDisplays_.isVirtual(*master)) {
      if (const auto* backing = findDisplay(online, *master)) screens.emplace(display.id(), *backing);
    }
    if (virtualDisplays_.isVirtual(display.id())) continue;
    physical.push_back(display);
    if (!display.isBuiltIn()) connected.push_back(display);
    // A display mirroring a physical one has no image of its own and cannot be a target. It still
    // counts as connected, so it can serve as a trigger.
    if (master && !virtualDisplays_.isVirtual(*master))
      realMirrors.insert(display.id());
    else
      available.push_back(display);
  }
  // The three lists are replaced together, so a listener to targetsChanged does not see them out
  // of step.
  if (available != availableTargets_ || connected != connected_ || screens != screens_) {
    availableTargets_ = std::move(available);
    connected_ = std::move(connected);
    screens_ = std::move(screens);
    emit targetsChanged();
  }

  const auto current = identities(physical);
  std::vector<std::optional<DisplayMode>> modes;
  for (const auto& display : physical) modes.push_back(display.currentMode());
  // A queued start counts as active, so the tracker does not take the gap before restoreSettled()
  // for a studio that was switched off.
  const bool countsActive = isActive() || pendingAutoStart_ || pendingRestart_;
  const auto decision = tracker_.update(autoStart_, current, modes, countsActive, clock_.monotonicNow());
  if (decision) {
    using Kind = StudioAutoStartTracker::Decision::Kind;
    switch (decision->kind) {
      case Kind::alreadyActive:
        logger_.notice("Studio auto-start: a trigger display appeared, the studio is already on");
        break;
      case Kind::wasOffBeforeReconnect:
        logger_.notice("Studio auto-start: a trigger display reconnected, the studio was off before; leaving it off");
        break;
      case Kind::start: {
        const auto index = static_cast<std::size_t>(decision->index);
        if (index >= current.size()) break;
        std::optional<StudioAutoStart::Trigger> found;
        // Looks for the trigger behind the decision: it must match the same index and accept the
        // display's present mode.
        for (const auto& trigger : autoStart_.triggers)
          if (trigger.display.match(current) == decision->index && trigger.accepts(modes[index])) {
            found = trigger;
            break;
          }
        // Only queued here. It keeps the identity seen now and the trigger's modes, so
        // restoreSettled() can test both again.
        pendingAutoStart_ = StudioAutoStart::Trigger(current[index], found ? found->modes : std::vector<ModeCondition>{});
        std::string in;
        if (found)
          if (const auto condition = found->matching(modes[index])) in = " in " + condition->title();
        logger_.notice("Studio auto-start: {} appeared{}; starting once the restore settled", current[index].name, in);
        break;
      }
    }
  }

  if (lostTarget_) {
    // The target that vanished is back. The note is used up either way, but the restart happens
    // only within the flap window and while the studio is off.
    if (const auto index = lostTarget_->display.match(identities(availableTargets_))) {
      const Instant at = lostTarget_->at;
      lostTarget_.reset();
      if (clock_.monotonicNow() - at < StudioAutoStartTracker::flapWindow && !isActive())
        restart(availableTargets_[static_cast<std::size_t>(*index)]);
    }
  }

  if (!run_) return;
  const Display* present = findDisplay(online, run_->target);
  if (!present) {
    logger_.notice("Studio target {} went offline; stopping", run_->target);
    // Copied because stop() empties run_, while the identity is still needed afterwards.
    const Run run = *run_;
    // manualChoice_ is set only for auto-started runs. It is read now because stop() clears it.
    const bool byUser = !manualChoice_;
    noteStop(run);
    stop();
    // Must follow stop(), which clears lostTarget_. An auto-started run leaves no note; its return
    // is up to the tracker.
    if (byUser) lostTarget_ = LostTarget{run.display, clock_.monotonicNow()};
    return;
  }
  if (!isActive()) return;
  const Display targetDisplay = *present;
  const Display screen = screenOf(targetDisplay);
  const bool mirrors = realMirrors.contains(targetDisplay.id());
  // The tiles fit while the target shows the same screen at the same size. A change of refresh
  // rate alone passes, and so does a mode that is not reported.
  const bool fits = !mirrors && screen.id() == run_->screen &&
                    (!screen.currentMode() || sameSize(*screen.currentMode(), run_->mode));
  if (fits) return;
  logger_.notice("Studio target {} changed its mode or mirrors another display; the tiles no longer fit, stopping",
                 run_->target);
  const bool byUser = !manualChoice_;
  noteStop(*run_);
  stop();
  // A display that now mirrors another cannot be a target, so no restart is queued.
  if (mirrors) return;
  if (byUser) {
    // After stop(), since that clears pendingRestart_.
    restart(targetDisplay);
    return;
  }
  if (!autoStart_.isEnabled) return;
  const auto found = autoStart_.trigger(identity(targetDisplay));
  if (!found || !found->accepts(targetDisplay.currentMode())) return;
  // Queued as an auto-start rather than a restart, so the user's layout and target are set aside
  // again when it begins.
  pendingAutoStart_ = StudioAutoStart::Trigger(identity(targetDisplay), found->modes);
  logger_.notice("Studio auto-start: the target is still a trigger in its new mode; restarting once the restore settled");
}

void StudioModel::restart(const Display& display) {
  // Keeps the identity, not the id, and restoreSettled() looks the display up again.
  pendingRestart_ = identity(display);
  logger_.notice("Studio: restarting on {} in its new mode once the restore settled", display.name());
}

QCoro::Task<void> StudioModel::restoreSettled() {
  const auto alive = alive_;
  if (pendingRestart_) {
    // Taken out before any waiting, so a repeated call does not start twice. The restart goes
    // first, and an auto-start queued beside it is dropped if the studio is then active.
    const DisplayIdentity wanted = *std::exchange(pendingRestart_, std::nullopt);
    if (!isActive()) {
      if (const auto index = wanted.match(identities(availableTargets_))) {
        const Display display = availableTargets_[static_cast<std::size_t>(*index)];
        setTarget(identity(display), display.id());
        co_await start();
        if (!*alive) co_return;
      }
    }
  }
  if (!pendingAutoStart_) co_return;
  const StudioAutoStart::Trigger pending = *std::exchange(pendingAutoStart_, std::nullopt);
  if (!autoStart_.isEnabled || isActive()) co_return;
  // The display is matched afresh, as it may have gone or begun to mirror since it was queued.
  const auto index = pending.display.match(identities(availableTargets_));
  if (!index) {
    logger_.notice("Studio auto-start: {} is gone or mirrors another display; not starting", pending.display.name);
    co_return;
  }
  const Display display = availableTargets_[static_cast<std::size_t>(*index)];
  if (!pending.accepts(display.currentMode())) {
    logger_.notice("Studio auto-start: {} left the trigger's mode meanwhile; not starting", display.name());
    co_return;
  }
  // Checked here because start() would ask for the permission; a background start leaves a notice
  // instead.
  if (!compositor_.hasCapturePermission()) {
    logger_.notice("Studio auto-start: no Screen Recording permission; not prompting from the background");
    setAutoStartNotice(AutoStartNotice::needsPermission(display.name()));
    noticeTimer_.reset();
    co_return;
  }
  // Saved before the target and layout are overwritten; stop() puts them back at the end of the
  // run.
  manualChoice_ = ManualChoice{layout_, savedTarget_, pickedTarget_};
  setTarget(identity(display), display.id());
  if (autoStart_.layout) setLayout(*autoStart_.layout);
  co_await start();
  if (!*alive) co_return;
  if (state_ == State::running) {
    logger_.notice("Studio auto-start: running on {}", display.name());
    // A start refused before run_ was filled never reached the part of stop() that restores the
    // choice, so it is restored here. After a later failure stop() has done so, and manualChoice_
    // is empty.
    show(AutoStartNotice::started(display.name(), pending.matching(display.currentMode())));
  } else if (manualChoice_) {
    const ManualChoice choice = std::move(*manualChoice_);
    manualChoice_.reset();
    setLayout(choice.layout);
    setTarget(choice.target, choice.picked);
  }
}

void StudioModel::show(AutoStartNotice notice) {
  // Read before the notice is moved from. A permission notice stays until dismissed or replaced,
  // the others leave after noticeLife.
  const bool stays = notice.kind == AutoStartNotice::Kind::needsPermission;
  setAutoStartNotice(std::move(notice));
  noticeTimer_.reset();
  if (stays) return;
  noticeTimer_ = clock_.schedule(noticeLife, [this] { setAutoStartNotice(std::nullopt); });
}

void StudioModel::dismissAutoStartNotice() {
  setAutoStartNotice(std::nullopt);
  noticeTimer_.reset();
}

void StudioModel::setAutoStart(StudioAutoStart value) { changeAutoStart(std::move(value)); }

void StudioModel::changeAutoStart(StudioAutoStart value) {
  if (value == autoStart_) return;
  // Switching auto-start on with no triggers would have no effect, so one is added: the current
  // target if it is a connected external display, otherwise the first of those. It has no mode
  // conditions.
  if (!autoStart_.isEnabled && value.isEnabled && value.triggers.empty() && !connected_.empty()) {
    const auto chosen = target();
    const Display* first = chosen ? findDisplay(connected_, chosen->id()) : nullptr;
    if (!first) first = &connected_.front();
    value.triggers.emplace_back(identity(*first), std::vector<ModeCondition>{});
  }
  autoStart_ = std::move(value);
  try {
    defaults_.setJsonData(autoStartKey, autoStart_.toJson());
  } catch (const std::exception&) {
    // The stored value is removed so that outdated settings do not return at the next launch.
    defaults_.remove(autoStartKey);
  }
  emit autoStartChanged();
}

std::optional<StudioAutoStart::Trigger> StudioModel::trigger(const Display& display) const {
  return autoStart_.trigger(identity(display));
}

std::string StudioModel::name(const StudioAutoStart::Trigger& trigger) const {
  // The name known now comes first; the trigger's own is the one recorded when it was added.
  if (knownName)
    if (auto known = knownName(trigger.display.hardwareKey)) return *known;
  return trigger.display.name;
}

void StudioModel::toggleTrigger(const Display& display) {
  // Works on a copy, so changeAutoStart() can compare it with the current settings, save it and
  // send the signal.
  StudioAutoStart value = autoStart_;
  if (const auto found = trigger(display))
    std::erase(value.triggers, *found);
  else
    value.triggers.emplace_back(identity(display), std::vector<ModeCondition>{});
  changeAutoStart(std::move(value));
}

void StudioModel::setModes(std::vector<ModeCondition> modes, const StudioAutoStart::Trigger& trigger) {
  StudioAutoStart value = autoStart_;
  // Found by comparing the whole trigger, so a copy that is out of date matches nothing and the
  // call changes nothing.
  const auto it = std::find(value.triggers.begin(), value.triggers.end(), trigger);
  if (it == value.triggers.end()) return;
  it->modes = std::move(modes);
  changeAutoStart(std::move(value));
}

std::vector<DisplayMode> StudioModel::modes(const Display& display) const { return repository_.modes(display.id()); }

}  // namespace tarnivox
