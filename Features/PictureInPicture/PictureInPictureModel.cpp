/*
 * Tracks which displays, windows and applications should have a picture, and asks the service to
 * match. Opening puts an entry in its set and signals it before awaiting the service; a failure
 * takes the entry out again and sets the last error, unless a close got there first. Closing
 * empties the entry first and then tells the service. A weak reference to the alive token guards
 * the code that runs later, after an await or in a service callback, because the model may be
 * destroyed in between.
 */
#include "Features/PictureInPicture/PictureInPictureModel.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/FileNameOrder.hpp"

namespace tarnivox {

namespace {

// Rethrowing is the way to reach the object inside an exception_ptr; anything not derived from
// std::exception carries no readable text and gets a fixed one.
std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

PictureInPictureModel::PictureInPictureModel(PictureInPictureService& service, SettingsStore& defaults, QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults) {
  frameRate_ = defaultFrameRate;
  if (const auto stored = defaults_.value(frameRateKey)) {
    // A missing value, or one of another type, keeps the default of 60. Values below 1 mean no
    // limit, matching the 0 that setFrameRate() writes for none, and values too large for int are
    // clamped before the cast.
    if (const auto* rate = stored->get<std::int64_t>()) {
      if (*rate < 1)
        frameRate_.reset();
      else
        frameRate_ = static_cast<int>(std::min<std::int64_t>(*rate, std::numeric_limits<int>::max()));
    }
  }
  if (const auto stored = defaults_.value(showsCursorKey))
    if (const auto* shows = stored->get<bool>()) showsCursor_ = *shows;

  // The callbacks hold only a weak reference, so they do not keep the token alive themselves and
  // can tell that the model is gone before they touch a member.
  std::weak_ptr<bool> alive = alive_;
  service_.onClosed = [this, alive](DisplayID display, std::optional<std::string> failure) {
    if (alive.expired()) return;
    erase(shown_, display, &PictureInPictureModel::shownChanged);
    // A close without a failure text leaves the last error as it is.
    if (failure) setLastError("Окно экрана закрыто: " + *failure);
  };
  service_.onWindowClosed = [this, alive](std::uint32_t window) {
    if (alive.expired()) return;
    erase(shownWindows_, window, &PictureInPictureModel::shownWindowsChanged);
  };
  service_.onAppClosed = [this, alive](const CaptureApp& app) {
    if (alive.expired()) return;
    erase(shownApps_, app, &PictureInPictureModel::shownAppsChanged);
  };
  // Gives the service the stored or default options at once, so they apply without the user
  // changing either.
  pushCapture();
}

PictureInPictureModel::~PictureInPictureModel() {
  *alive_ = false;
  // The model holds the only strong reference, so this expires each weak copy in the callbacks and
  // in suspended coroutines, which then return without touching members.
  alive_.reset();
  service_.onClosed = nullptr;
  service_.onWindowClosed = nullptr;
  service_.onAppClosed = nullptr;
}

// Signals only when something was really removed. After close() has taken an entry out, a later
// close callback for the same one finds nothing and stays silent.
template <class Set, class Value>
void PictureInPictureModel::erase(Set& set, const Value& value, void (PictureInPictureModel::*changed)()) {
  if (set.erase(value) > 0) emit(this->*changed)();
}

void PictureInPictureModel::setFrameRate(std::optional<int> rate) {
  assignIfChanged(frameRate_, rate, [&] { emit frameRateChanged(); });
  // The store has no value for "none", so it is written as 0: 30 is stored as 30, nullopt as 0,
  // which the constructor reads back as nullopt.
  defaults_.setValue(frameRateKey, PropertyValue(std::int64_t{frameRate_.value_or(0)}));
  pushCapture();
}

void PictureInPictureModel::setShowsCursor(bool shows) {
  assignIfChanged(showsCursor_, shows, [&] { emit showsCursorChanged(); });
  defaults_.setValue(showsCursorKey, PropertyValue(showsCursor_));
  pushCapture();
}

void PictureInPictureModel::pushCapture() { service_.setCapture(frameRate_, showsCursor_); }

bool PictureInPictureModel::canCapture() {
  // The request is made only when access is not already there, as || stops at the first true. The
  // outcome also updates needsPermission_, so a later success clears it.
  const bool granted = service_.hasCapturePermission() || service_.requestCapturePermission();
  assignIfChanged(needsPermission_, !granted, [&] { emit needsPermissionChanged(); });
  return granted;
}

void PictureInPictureModel::setLastError(std::optional<std::string> text) {
  assignIfChanged(lastError_, std::move(text), [&] { emit lastErrorChanged(); });
}

QCoro::Task<void> PictureInPictureModel::toggle(DisplayID display) {
  if (shown_.contains(display)) {
    close(display);
    co_return;
  }
  co_await show(display, std::nullopt);
}

QCoro::Task<void> PictureInPictureModel::show(DisplayID display, std::optional<DisplayID> fullScreenOn) {
  setLastError(std::nullopt);
  if (!canCapture()) co_return;
  // A display already shown raises no signal but still goes on to the service, which is how an
  // open picture is brought forward or sent to full screen.
  if (shown_.insert(display).second) emit shownChanged();
  const auto name = names_.find(display);
  // A display that displaysChanged() has not named gets its number: 3 becomes "Экран 3".
  std::string title = name != names_.end() ? name->second : "Экран " + std::to_string(display);
  // A display cannot be the full-screen target of its own picture, so such a request goes on
  // without a target.
  if (fullScreenOn == display) fullScreenOn.reset();
  const std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    co_await service_.show(display, std::move(title), fullScreenOn);
  } catch (...) {
    failure = std::current_exception();
  }
  // The token is tested before shown_, since a destroyed model has no set to look in. A missing
  // entry means the picture was closed while the service was still working, so its failure is no
  // longer of interest.
  if (!failure || alive.expired() || !shown_.contains(display)) co_return;
  erase(shown_, display, &PictureInPictureModel::shownChanged);
  log_.error("Picture-in-picture of {} failed: {}", display, describe(failure));
  setLastError("Не удалось показать экран в окне");
}

void PictureInPictureModel::close(DisplayID display) {
  // The entry goes before the service is called, so a show() still waiting sees the close and
  // drops its failure.
  erase(shown_, display, &PictureInPictureModel::shownChanged);
  service_.close(display);
}

std::vector<PictureInPictureModel::Target> PictureInPictureModel::fullScreenTargets(DisplayID display) const {
  std::vector<Target> targets;
  for (const auto& [id, name] : names_)
    if (id != display) targets.push_back({id, name});
  return targets;  // the map keeps them by id
}

QCoro::Task<std::optional<std::vector<CaptureWindow>>> PictureInPictureModel::windows(DisplayID display) {
  setLastError(std::nullopt);
  if (!canCapture()) co_return std::nullopt;
  const std::weak_ptr<bool> alive = alive_;
  std::vector<CaptureWindow> all;
  std::exception_ptr failure;
  try {
    all = co_await service_.shareableWindows();
  } catch (...) {
    failure = std::current_exception();
  }
  // After this point members are used, so a model destroyed during the await ends here with no
  // list.
  if (alive.expired()) co_return std::nullopt;
  if (failure) {
    log_.error("Window list failed: {}", describe(failure));
    setLastError("Не удалось получить список окон");
    co_return std::nullopt;
  }
  std::vector<CaptureWindow> onDisplay;
  for (auto& window : all)
    if (window.display == display) onDisplay.push_back(std::move(window));
  // An empty list is a valid answer, meaning no window on this display; nullopt stands for no
  // access, a failed list or a destroyed model.
  co_return onDisplay;
}

QCoro::Task<std::optional<std::vector<CaptureApp>>> PictureInPictureModel::apps(DisplayID display) {
  // Access, errors and the model's lifetime are handled in windows(); nothing below reads a
  // member, so no further token check is needed.
  const auto list = co_await windows(display);
  if (!list) co_return std::nullopt;
  std::set<CaptureApp> distinct;
  // Windows of one application on this display give equal entries, so three windows of one process
  // yield a single item in the set.
  for (const auto& window : *list) distinct.insert(CaptureApp{window.processID, window.app, display});
  std::vector<CaptureApp> result(distinct.begin(), distinct.end());
  const FileNameOrder order;
  // Stable, so names the order treats as equal keep the set's order and the list does not shuffle
  // between openings.
  std::stable_sort(result.begin(), result.end(),
                   [&](const CaptureApp& a, const CaptureApp& b) { return order(a.name, b.name); });
  co_return result;
}

QCoro::Task<void> PictureInPictureModel::toggle(CaptureWindow window) {
  if (shownWindows_.contains(window.id)) {
    closeWindow(window.id);
    co_return;
  }
  setLastError(std::nullopt);
  // Copied out because the window is moved into the service call, while the id is still needed
  // after the await.
  const std::uint32_t id = window.id;
  shownWindows_.insert(id);
  emit shownWindowsChanged();
  const std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    co_await service_.showWindow(std::move(window));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || alive.expired() || !shownWindows_.contains(id)) co_return;
  erase(shownWindows_, id, &PictureInPictureModel::shownWindowsChanged);
  log_.error("Picture-in-picture of window {} failed: {}", id, describe(failure));
  setLastError("Не удалось показать окно");
}

void PictureInPictureModel::closeWindow(std::uint32_t window) {
  erase(shownWindows_, window, &PictureInPictureModel::shownWindowsChanged);
  service_.closeWindow(window);
}

QCoro::Task<void> PictureInPictureModel::toggle(CaptureApp app) {
  if (shownApps_.contains(app)) {
    closeApp(app);
    co_return;
  }
  setLastError(std::nullopt);
  shownApps_.insert(app);
  emit shownAppsChanged();
  const std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    co_await service_.showApp(app);
  } catch (...) {
    failure = std::current_exception();
  }
  // Same rule as for displays: token first, then the entry, so that a close made during the await
  // wins over a late failure.
  if (!failure || alive.expired() || !shownApps_.contains(app)) co_return;
  erase(shownApps_, app, &PictureInPictureModel::shownAppsChanged);
  log_.error("Picture-in-picture of {} windows failed: {}", app.name, describe(failure));
  setLastError("Не удалось показать окна приложения");
}

void PictureInPictureModel::closeApp(const CaptureApp& app) {
  erase(shownApps_, app, &PictureInPictureModel::shownAppsChanged);
  service_.closeApp(app);
}

void PictureInPictureModel::closeAll() {
  // Each loop walks a copy, because the close call erases from the real set and would invalidate
  // the iterator.
  for (const DisplayID display : std::set<DisplayID>(shown_)) close(display);
  for (const std::uint32_t window : std::set<std::uint32_t>(shownWindows_)) closeWindow(window);
  for (const CaptureApp& app : std::set<CaptureApp>(shownApps_)) closeApp(app);
}

void PictureInPictureModel::displaysChanged(const std::vector<Display>& online) {
  std::map<DisplayID, std::string> names;
  for (const auto& display : online) names.try_emplace(display.id(), display.name());
  // Replaced before the loop, which decides by the new names which displays are gone.
  names_ = std::move(names);
  for (const DisplayID display : std::set<DisplayID>(shown_)) {
    if (names_.contains(display)) continue;
    log_.notice("Display {} went offline; closing its window", display);
    erase(shown_, display, &PictureInPictureModel::shownChanged);
    service_.close(display);
  }
}

}  // namespace tarnivox
