#pragma once
// What the views see of software updates: whether a manual check may start now, the version a
// background check found and that waits for the user, and whether the updater checks on its own.
// The updater's callbacks hold the model without owning it and do nothing once it is gone.

#include <optional>
#include <string>

#include <QObject>

#include "Entities/Services/AppLifecycle/AppUpdater.hpp"

namespace tarnivox {

class UpdatesModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
  Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE setChecksAutomatically NOTIFY
                 checksAutomaticallyChanged)

 public:
  // Takes both facts from the updater (writing neither back) and sets its two callbacks.
  explicit UpdatesModel(AppUpdater& updater, QObject* parent = nullptr);

  bool canCheck() const { return canCheck_; }
  const std::optional<std::string>& availableVersion() const { return availableVersion_; }
  bool checksAutomatically() const { return checksAutomatically_; }
  // Writes through to the updater every time, also the value it already has.
  void setChecksAutomatically(bool enabled);

  // A manual check: the updater brings the application forward and checks.
  void check() { updater_.checkForUpdates(); }

 signals:
  void canCheckChanged();
  void availableVersionChanged();
  void checksAutomaticallyChanged();

 private:
  bool canCheck_;
  std::optional<std::string> availableVersion_;
  bool checksAutomatically_;
  AppUpdater& updater_;
};

}  // namespace tarnivox
