#pragma once
// Brings the files of the earlier folder layout over to today's folders (AppPaths). Runs once at
// start, in the first copy, before anything reads those files:
//
//   <data home>/Tarnivox/…   → the data folder   (presets and their backups, LUTs, the desk's folders)
//   ~/Logs/Tarnivox/…         → the state folder  (the log file and its rotated copy)
//
// Nothing is lost: a file whose name is already taken in the new place stays where it was, and so
// does a file that could not be moved (across file systems a file is copied in full before the old
// one is removed). Folders left empty are removed, "~/Logs" too when nothing else is in it. One
// notice line tells what was moved and what was left.
//
// When the runtime folder is no longer the data folder, the control socket, the instance socket
// and the instance lock that an earlier run left in the data folder are removed, unless a running
// copy still holds that lock.

#include <filesystem>
#include <string>
#include <vector>

#include "Entities/Common/AppPaths.hpp"

namespace tarnivox {

struct FolderMigration {
  struct Outcome {
    std::size_t moved = 0;          // files (and links) now in the new place
    std::vector<std::string> left;  // "<old path> (<why it stayed>)"
  };

  // Moves the earlier folders' content and logs the outcome (nothing when there was nothing).
  static Outcome run(const AppPaths& paths);

  // Moves what the folder `from` holds into the folder `to` (created when missing), file by file,
  // and removes the folders of `from` that end up empty. Nothing happens when `from` is no folder.
  static void moveContents(const std::filesystem::path& from, const std::filesystem::path& to, Outcome& outcome);
};

}  // namespace tarnivox
