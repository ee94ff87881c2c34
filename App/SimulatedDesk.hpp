#pragma once
// The desk Tarnivox runs on: the desk file named by the "--desk" option or the TARNIVOX_DESK
// environment variable, followed while it changes, or else the built-in desk.

#include <QStringList>

#include <memory>

#include "System/Desk/DeskState.hpp"
#include "System/Desk/DeskWatcher.hpp"

namespace tarnivox {

class SimulatedDesk {
 public:
  // `folder` holds the override folders of the built-in desk. Throws DecodingError when the
  // named desk file cannot be read.
  SimulatedDesk(const QStringList& arguments, const QString& folder);

  DeskState& state() { return *state_; }
  // The desk file in use; empty for the built-in desk.
  const QString& path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<DeskState> state_;
  std::unique_ptr<DeskWatcher> watcher_;
};

}  // namespace tarnivox
