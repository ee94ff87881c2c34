#pragma once
// tvx: hands its words to the running application over the control socket, prints the answer
// and exits with its status. It holds no command logic of its own.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnivox {

struct CommandLineTool {
  // The status of every failure of the tool's own (the application could not be reached).
  static constexpr int transportFailure = 3;
  static constexpr int receiveTimeoutSeconds = 20;

  // One run: `words` are the arguments without the program's path. Returns the exit status.
  static int run(const std::vector<std::string>& words, const std::filesystem::path& supportDirectory,
                 std::FILE* out, std::FILE* err);

  // $XDG_DATA_HOME when absolute, else ~/.local/share: where the application keeps its socket.
  static std::filesystem::path supportDirectory();
};

}  // namespace tarnivox
