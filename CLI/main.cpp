// tvx: drives the running Tarnivox from a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "CLI/CommandLineTool.hpp"
#include "Entities/Command/ControlProtocol.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const auto socket = tarnivox::ControlProtocol::socketURL(tarnivox::AppPaths::current());
  return tarnivox::CommandLineTool::run(words, socket, stdout, stderr);
}
