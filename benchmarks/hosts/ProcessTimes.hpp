#pragma once
// The processor times the capture hosts report: their own, and the X server's that
// BENCH_SERVER_PID names.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarnivox::bench {

// The processor time of the process BENCH_SERVER_PID names (the X server), in seconds; 0 without.
inline double serverSeconds() {
  const char* pid = std::getenv("BENCH_SERVER_PID");
  if (pid == nullptr) return 0;
  std::FILE* stat = std::fopen(("/proc/" + std::string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return 0;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  if (!read) return 0;
  // After the command's name in parentheses: state (field 3) … utime (14), stime (15).
  const char* rest = std::strrchr(line, ')');
  unsigned long long utime = 0, stime = 0;
  if (rest == nullptr ||
      std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
    return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// This process's user + system time, every thread's, in seconds.
inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace tarnivox::bench
