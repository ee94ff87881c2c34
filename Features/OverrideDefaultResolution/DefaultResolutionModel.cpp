/*
 * Installs and resets one override file per path, keeping a record of the bytes written and the
 * bytes found before. Both operations are coroutines that suspend in the file write; busy_ holds
 * off a second write to the same path meanwhile. The record map changes after a successful write,
 * is then stored in the settings and announced by a signal. Errors are kept per path and cleared
 * when a new attempt starts.
 */
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"

#include "Entities/Display/DisplayOverrideWriteError.hpp"

namespace tarnivox {

DefaultResolutionModel::DefaultResolutionModel(DisplayOverrideFiles& files, SettingsStore& defaults, QObject* parent)
    : QObject(parent), files_(files), defaults_(defaults) {
  // Record by record: one that does not read is left out and the others stay.
  std::vector<std::string> skipped;
  records_ = DisplayOverrideRecord::decodeEach(defaults_.jsonData(recordsKey).value_or(Json()), &skipped);
  for (const auto& path : skipped) log_.error("Skipping the stored override record of {}", path);
}

// Suspended coroutines hold their own copy of the shared flag, so they can still read it once the
// model is gone.
DefaultResolutionModel::~DefaultResolutionModel() { *alive_ = false; }

std::optional<DisplayOverridePlist::Mode> DefaultResolutionModel::installed(const std::string& path) const {
  const auto record = records_.find(path);
  if (record == records_.end()) return std::nullopt;
  const auto current = files_.read(path, false);
  // The whole content is compared, so a missing file or one differing byte means the mode no
  // longer counts as installed.
  if (!current || *current != record->second.written) return std::nullopt;
  return DisplayOverridePlist::defaultResolution(record->second.written);
}

QCoro::Task<void> DefaultResolutionModel::install(DisplayOverridePlist::Mode mode, std::string hardwareKey) {
  const auto path = DisplayOverridePlist::path(hardwareKey);
  // A key without a path, or a path with a write under way, ends here without an error text.
  if (!path || busy_.contains(*path)) co_return;
  setError(*path, std::nullopt);
  const auto current = files_.read(*path, false);
  // While our own file is in place, what lay there before it is what a reset brings back.
  const auto record = records_.find(*path);
  // With A on disk, installing B records B with A as previous. Installing C then finds B still
  // there and carries A forward, so a reset brings back A, not B. Had something else put X there,
  // X would become the previous content.
  const auto earlier = record != records_.end() && current == record->second.written ? record->second.previous : current;
  // Without an earlier file the second read supplies the base, but earlier stays empty, so that
  // base is not recorded as something to restore.
  const auto base = earlier ? earlier : files_.read(*path, true);
  Bytes content;
  try {
    content = DisplayOverridePlist::make(mode, hardwareKey, base);
  } catch (const DisplayOverridePlist::Error& error) {
    setError(*path, message(error.failure()));
    co_return;
  }
  const auto alive = alive_;
  setBusy(*path, true);
  std::optional<QString> failure;
  bool cancelled = false;
  try {
    co_await files_.write(content, *path);
  } catch (const std::exception& error) {
    cancelled = isCancellation(error);
    if (!cancelled) failure = writeFailureText();
  }
  // After the suspension the model may be gone, so no member may be touched before this check. The
  // catch block above keeps to static functions for the same reason.
  if (!*alive) co_return;
  setBusy(*path, false);
  if (failure) setError(*path, failure);
  // A dismissed prompt changes nothing; a failed write leaves the record as it was.
  if (failure || cancelled) co_return;
  records_[*path] = Record{content, earlier};
  save();
  emit recordsChanged();
}

QCoro::Task<void> DefaultResolutionModel::reset(std::string path) {
  const auto record = records_.find(path);
  if (record == records_.end() || busy_.contains(path)) co_return;
  setError(path, std::nullopt);
  const auto current = files_.read(path, false);
  if (!current || *current != record->second.written) {
    log_.notice("Display override {} changed outside the app, forgetting it", path);
    records_.erase(record);
    save();
    emit recordsChanged();
    co_return;
  }
  // Copied out so that nothing after the suspension depends on the iterator.
  const auto previous = record->second.previous;
  const auto alive = alive_;
  setBusy(path, true);
  std::optional<QString> failure;
  bool cancelled = false;
  try {
    co_await files_.write(previous, path);
  } catch (const std::exception& error) {
    cancelled = isCancellation(error);
    if (!cancelled) failure = writeFailureText();
  }
  if (!*alive) co_return;
  setBusy(path, false);
  if (failure) setError(path, failure);
  if (failure || cancelled) co_return;
  if (records_.erase(path)) {
    save();
    emit recordsChanged();
  }
}

bool DefaultResolutionModel::isCancellation(const std::exception& error) {
  // Any other exception gives a null pointer here and is reported as a failed write.
  const auto* write = dynamic_cast<const DisplayOverrideWriteError*>(&error);
  return write && write->errorCase() == DisplayOverrideWriteErrorCase::cancelled;
}

void DefaultResolutionModel::save() {
  if (records_.empty()) {
    defaults_.remove(recordsKey);
    return;
  }
  defaults_.setJsonData(recordsKey, json::encode(records_));
}

void DefaultResolutionModel::setError(const std::string& path, std::optional<QString> text) {
  if (text)
    errors_[path] = *text;
  else if (!errors_.erase(path))
    return;
  emit errorsChanged();
}

void DefaultResolutionModel::setBusy(const std::string& path, bool busy) {
  // The set's own result tells whether anything changed, so a repeated call sends no signal.
  const bool changed = busy ? busy_.insert(path).second : busy_.erase(path) > 0;
  if (changed) emit busyChanged();
}

QString DefaultResolutionModel::message(DisplayOverridePlist::Failure failure) {
  switch (failure) {
    case DisplayOverridePlist::Failure::badMode:
      return QStringLiteral("Разрешение — от 640×480 до 16384×16384, от 1 до 480 Гц");
    case DisplayOverridePlist::Failure::unreadableBase:
      return QStringLiteral("Файл настроек этого монитора в системе не читается, он не изменён");
    case DisplayOverridePlist::Failure::unknownDisplay: return QStringLiteral("Этот экран нельзя настроить так");
  }
  return QStringLiteral("Этот экран нельзя настроить так");
}

QString DefaultResolutionModel::writeFailureText() {
  return QStringLiteral("Не удалось записать файл: нужен пароль администратора");
}

}  // namespace tarnivox
