// tvx: drives the running Tarnivox from a terminal.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CommandLineTool.hpp"
#include "Entities/Command/ControlProtocol.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  // The socket's path as text: std::filesystem would cost the tool's start more than its exchange.
  const std::string socket = tarnivox::ControlProtocol::socketPath(tarnivox::AppFolderTexts::current());
  return tarnivox::CommandLineTool::run(words, std::string_view(socket), stdout, stderr);
}
