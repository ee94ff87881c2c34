/*
 * Mirrors the updater's state for the views: two values are read once at construction, and from
 * then on the callbacks replace the stored values and signal the changes.
 */
#include "Features/UpdateApp/UpdatesModel.hpp"

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

UpdatesModel::UpdatesModel(AppUpdater& updater, QObject* parent)
    : QObject(parent),
      canCheck_(updater.canCheckForUpdates()),
      checksAutomatically_(updater.checksAutomatically()),
      updater_(updater) {
  updater_.onCanCheckChange = [model = QPointer(this)](bool canCheck) {
    if (model) assignIfChanged(model->canCheck_, canCheck, [&] { emit model->canCheckChanged(); });
  };
  // An empty version replaces the stored one too, which withdraws the announcement.
  updater_.onUpdateAvailable = [model = QPointer(this)](std::optional<std::string> version) {
    if (model)
      assignIfChanged(model->availableVersion_, std::move(version), [&] { emit model->availableVersionChanged(); });
  };
}

void UpdatesModel::setChecksAutomatically(bool enabled) {
  assignIfChanged(checksAutomatically_, enabled, [&] { emit checksAutomaticallyChanged(); });
  updater_.setChecksAutomatically(enabled);
}

}  // namespace tarnivox
