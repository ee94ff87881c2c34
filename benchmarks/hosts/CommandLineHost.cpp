// The command-line channel alone, for the `tvx` round-trip benchmark (benchmarks/tvx_list.sh):
// the command-line model with the real control socket in the application's runtime folder
// ($XDG_RUNTIME_DIR), answering "list" with a one-display listing and anything else as not
// understood.
//
//   bench_CommandLineHost
#include <QCoreApplication>

#include <cstdio>

#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/AppPaths.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"

namespace {

QCoro::Task<tarnivox::ControlProtocol::Reply> answer(std::vector<std::string> words) {
  if (words.size() == 1 && words.front() == "list")
    co_return tarnivox::ControlProtocol::Reply{0, "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц"};
  co_return tarnivox::ControlProtocol::Reply{2, "Не понял команду. Список команд: tvx help"};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  tarnivox::SystemClock clock;
  tarnivox::MemorySettingsStore defaults;
  const auto paths = tarnivox::AppPaths::current();
  const std::filesystem::path& support = paths.data;
  tarnivox::UnixSocketCommandServer server(tarnivox::ControlProtocol::socketURL(paths), clock);
  tarnivox::CommandLineModel model(server, support / "tvx", support / "bin/tvx", defaults, answer);
  model.setEnabled(true);
  if (model.error()) {
    std::fprintf(stderr, "%s\n", model.error()->c_str());
    return 1;
  }
  std::fprintf(stderr, "listening at %s\n", server.url().c_str());
  return application.exec();
}
