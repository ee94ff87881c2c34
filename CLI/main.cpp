// tvx: drives the running Tarnivox from a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "CLI/CommandLineTool.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return tarnivox::CommandLineTool::run(words, tarnivox::CommandLineTool::supportDirectory(), stdout, stderr);
}
