/* Times two commands run after run, in turn, for benchmarks/tvx_list.sh (tvx list beside xrandr):
 * each run is one process, from its spawn to its exit, on the monotonic clock. The two sides take
 * turns run by run (A B, then B A, so neither always runs second), after a few warm-up runs of
 * each, and both must exit with 0 every time. Standard output of the commands is discarded.
 * Prints one line per side: its name, the median, the 10th and 90th percentiles in
 * microseconds, and then the ratio of the first side's median to the second's.
 *
 *   bench_AlternateRuns <runs> <name A> <command A…> -- <name B> <command B…>
 */
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const int warmupRuns = 20;

struct Side {
  const char* name;
  char** argv;
  double* times;
};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* One run of `side`: its time in microseconds, or a negative number when it failed. */
static double runOnce(const struct Side* side, posix_spawn_file_actions_t* actions) {
  pid_t pid;
  const double start = now();
  const int error = posix_spawn(&pid, side->argv[0], actions, NULL, side->argv, environ);
  if (error != 0) {
    fprintf(stderr, "%s: cannot start %s: %s\n", side->name, side->argv[0], strerror(error));
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  const double elapsed = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s: exited with status %d\n", side->name, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return -1;
  }
  return elapsed;
}

static int byValue(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double percentile(const double* sorted, int count, double p) {
  return sorted[(int)(p * (count - 1) + 0.5)];
}

int main(int argc, char** argv) {
  int split = 0;
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--") == 0) split = i;
  const int runs = argc > 1 ? atoi(argv[1]) : 0;
  if (runs < 1 || split < 4 || split + 2 >= argc) {
    fprintf(stderr, "usage: %s <runs> <name A> <command A...> -- <name B> <command B...>\n", argv[0]);
    return 2;
  }
  argv[split] = NULL;
  struct Side sides[2] = {{argv[2], argv + 3, NULL}, {argv[split + 1], argv + split + 2, NULL}};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (int s = 0; s < 2; ++s) {
    sides[s].times = malloc(sizeof(double) * (size_t)runs);
    if (!sides[s].times) return 2;
  }
  for (int i = 0; i < warmupRuns; ++i)
    for (int s = 0; s < 2; ++s)
      if (runOnce(&sides[s], &actions) < 0) return 1;
  for (int i = 0; i < runs; ++i)
    for (int k = 0; k < 2; ++k) {
      const int s = (i % 2 == 0) ? k : 1 - k;
      const double t = runOnce(&sides[s], &actions);
      if (t < 0) return 1;
      sides[s].times[i] = t;
    }
  double medians[2];
  for (int s = 0; s < 2; ++s) {
    qsort(sides[s].times, (size_t)runs, sizeof(double), byValue);
    medians[s] = percentile(sides[s].times, runs, 0.5);
    printf("%-12s median %8.1f us   p10 %8.1f us   p90 %8.1f us\n", sides[s].name, medians[s],
           percentile(sides[s].times, runs, 0.1), percentile(sides[s].times, runs, 0.9));
  }
  printf("ratio of medians (%s / %s): %.3f\n", sides[0].name, sides[1].name, medians[0] / medians[1]);
  return 0;
}
