/*
 * Two independent things are managed here: the control socket, started or stopped to follow a
 * stored switch, and a symbolic link to the tool. Changing the switch stores it first and then
 * applies it; installing replaces the link and then reads the file system again, so the reported
 * state is what is on disk. Both paths share one error, cleared at the start of each attempt and
 * set when it fails.
 */
#include "Features/CommandLine/CommandLineModel.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "Entities/Command/ShellQuoting.hpp"
#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

CommandLineModel::CommandLineModel(CommandServer& server, std::filesystem::path toolURL, std::filesystem::path linkURL,
                                   SettingsStore& defaults, CommandServer::Handler handler, QObject* parent)
    : QObject(parent),
      toolURL_(std::move(toolURL)),
      linkURL_(std::move(linkURL)),
      server_(server),
      handler_(std::move(handler)),
      defaults_(defaults) {
  isEnabled_ = defaults_.boolValue(enabledKey);
  refreshInstalled();
  apply();
}

void CommandLineModel::setEnabled(bool enabled) {
  assignIfChanged(isEnabled_, enabled, [&] { emit isEnabledChanged(); });
  defaults_.setValue(enabledKey, PropertyValue(enabled));
  apply();
}

std::string CommandLineModel::systemLinkCommand() const {
  // Only the tool's path is quoted, so that spaces or quotes in it reach the shell as one
  // argument.
  return "sudo ln -sf " + ShellQuoting::singleQuoted(toolURL_.string()) + " /usr/local/bin/tvx";
}

void CommandLineModel::apply() {
  setError(std::nullopt);
  if (!isEnabled_) {
    server_.stop();
    return;
  }
  try {
    server_.start(handler_);
  } catch (const std::exception& failure) {
    logger_.error("Control socket failed: {}", failure.what());
    setError(std::string(startFailedText));
  }
}

void CommandLineModel::install() {
  setError(std::nullopt);
  try {
    std::filesystem::create_directories(linkURL_.parent_path());
    // symlink_status looks at the link itself, so a dangling link is replaced too. An ordinary
    // file or folder of that name is kept, and create_symlink then fails and sets the error.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(linkURL_))) std::filesystem::remove(linkURL_);
    std::filesystem::create_symlink(toolURL_, linkURL_);
  } catch (const std::filesystem::filesystem_error& failure) {
    logger_.error("tvx link failed: {}", failure.what());
    setError(std::string(linkFailedText));
  }
  // Needed after a failure as well, since the old link may already have been removed.
  refreshInstalled();
}

void CommandLineModel::stop() { server_.stop(); }

void CommandLineModel::refreshInstalled() {
  std::error_code error;
  const auto destination = std::filesystem::read_symlink(linkURL_, error);
  // The link's text must equal the tool's path exactly; a missing link, or another spelling of the
  // same file, counts as not installed.
  const bool installed = !error && destination.native() == toolURL_.native();
  const char* path = std::getenv("PATH");
  const bool onPath = isOnPath(linkURL_.parent_path(), path ? path : "");
  const bool changed = installed != isInstalled_ || onPath != isLinkFolderOnPath_;
  // Both values are set before the one signal, so a slot reads a matching pair.
  isInstalled_ = installed;
  isLinkFolderOnPath_ = onPath;
  if (changed) emit isInstalledChanged();
}

bool CommandLineModel::isOnPath(const std::filesystem::path& folder, std::string_view pathVariable) {
  if (folder.empty()) return false;
  // Joining with "" ends the path in a slash, so "/a/bin" and "/a/bin/" compare equal.
  const auto wanted = folder.lexically_normal() / "";
  std::size_t start = 0;
  while (start <= pathVariable.size()) {
    // The last entry has no colon after it and ends at the text's size: "/a:/b" gives 0 to 2 and 3
    // to 5, then start becomes 6 and the loop ends.
    const auto end = std::min(pathVariable.find(':', start), pathVariable.size());
    const std::filesystem::path entry(pathVariable.substr(start, end - start));
    start = end + 1;
    if (entry.empty() || !entry.is_absolute()) continue;  // the working folder is no fixed place
    if ((entry.lexically_normal() / "") == wanted) return true;
    std::error_code error;
    // Catches a folder reached by another path, such as through a symbolic link; a folder that
    // does not exist is just no match.
    if (std::filesystem::equivalent(entry, folder, error) && !error) return true;
  }
  return false;
}

void CommandLineModel::setError(std::optional<std::string> error) {
  assignIfChanged(error_, std::move(error), [&] { emit errorChanged(); });
}

}  // namespace tarnivox
