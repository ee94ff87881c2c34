// tvx: drives the running Tarnivox from a terminal.
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  const bool wantsHelp = argc < 2 || std::string_view(argv[1]) == "help" || std::string_view(argv[1]) == "-h" ||
                         std::string_view(argv[1]) == "--help";
  std::puts("tvx — управление дисплеями Tarnivox");
  if (wantsHelp) return 0;
  std::fputs("Tarnivox не отвечает\n", stderr);
  return 3;
}
