#pragma once
// tvx: hands its words to the running application over the control socket, prints the answer
// and exits with its status. It holds no command logic of its own.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnivox {

struct CommandLineTool {
  // The status of every failure of the tool's own (the application could not be reached).
  static constexpr int transportFailure = 3;
  static constexpr int receiveTimeoutSeconds = 20;

  // One run: `words` are the arguments without the program's path, `socketPath` the application's
  // control socket (ControlProtocol::socketPath). Returns the exit status.
  static int run(const std::vector<std::string>& words, std::string_view socketPath, std::FILE* out, std::FILE* err);
  static int run(const std::vector<std::string>& words, const std::filesystem::path& socketPath,
                 std::FILE* out, std::FILE* err) {
    return run(words, std::string_view(socketPath.native()), out, err);
  }
};

}  // namespace tarnivox
