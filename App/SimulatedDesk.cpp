#include "App/SimulatedDesk.hpp"

#include "App/AppOptions.hpp"
#include "Entities/Common/Logger.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {

namespace {

QString namedDeskFile(const QStringList& arguments) {
  const auto options = AppOptions::parse(arguments);
  if (options.builtInDesk) return {};
  if (const auto named = options.deskFile) return *named;
  return qEnvironmentVariable(DeskFile::environmentVariable.data());
}

}  // namespace

SimulatedDesk::SimulatedDesk(const QStringList& arguments, const QString& folder) : path_(namedDeskFile(arguments)) {
  const Logger log{"Desk"};
  // Whether the built-in desk is the world is said where the world is chosen: it is made on every
  // run, for what the real world still takes from it.
  if (path_.isEmpty()) {
    state_ = std::make_unique<DeskState>(DeskFile::builtIn(folder.toStdString()));
    return;
  }
  std::vector<std::string> problems;
  state_ = std::make_unique<DeskState>(DeskFile::load(path_.toStdString(), &problems));
  for (const auto& problem : problems) log.error("Desk file {}: {}", path_.toStdString(), problem);
  watcher_ = std::make_unique<DeskWatcher>(*state_, path_);
  log.notice("Using the desk file {}", path_.toStdString());
}

}  // namespace tarnivox
