/* Starts one program and times its start-up from the outside, for benchmarks/startup.sh. Nothing
 * is launched while it times: it watches with inotify, blocks in connect/read and poll, and reads
 * /proc.
 *
 *   bench_StartProbe [--socket <path>] [--quiet <ms>] [--limit <ms>] -- <program> [arguments…]
 *
 * The program inherits the write end of a pipe, named in TARNIVOX_TRACE_FD; it may write lines
 * "ready <ns>" (its event loop runs) and "paint <ns>" (one drawing of its main window), <ns> being
 * CLOCK_MONOTONIC in nanoseconds. With --socket the probe waits for the program's local socket
 * to appear, sends ["list"] and blocks until the reply line: that moment is "ready". Afterwards it waits until the program is quiet: no drawing and under 2 % of a core for <quiet>
 * ms (1000), at most <limit> ms (15000) after the start, reads its resident memory and ends it
 * with SIGTERM; drawings that begin after that (the window closing) are not counted. Prints one
 * line of milliseconds since the exec (-1: did not happen):
 *
 *   ready <ms> first-paint <ms> last-paint <ms> paints <n> rss-kib <n> quiet <ms>
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static double ms(long long ns, long long origin) { return ns < 0 ? -1.0 : (double)(ns - origin) / 1e6; }

static void die(const char* what) {
  perror(what);
  exit(3);
}

/* The trace the program writes: its lines as they come, without blocking. */
static int traceFd = -1;
static char traceBuffer[8192];
static size_t traceLength = 0;
static long long readyNs = -1, firstPaintNs = -1, lastPaintNs = -1, lastTraceNs = -1;
static int paints = 0;
/* When the probe asked the program to end: drawings from then on (a window losing its focus as it
 * closes) belong to the quit, not to the start. */
static long long endNs = -1;

static void takeLine(const char* line) {
  long long stamp = 0;
  char word[16];
  if (sscanf(line, "%15s %lld", word, &stamp) != 2) return;
  if (strcmp(word, "ready") == 0 && readyNs < 0) readyNs = stamp;
  if (strcmp(word, "paint") == 0 && (endNs < 0 || stamp < endNs)) {
    if (firstPaintNs < 0) firstPaintNs = stamp;
    lastPaintNs = stamp;
    lastTraceNs = nowNs();
    ++paints;
  }
}

/* Reads what the trace holds; returns 0 once it has ended. */
static int drainTrace(void) {
  if (traceFd < 0) return 0;
  for (;;) {
    ssize_t count = read(traceFd, traceBuffer + traceLength, sizeof traceBuffer - 1 - traceLength);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return 1;
    if (count <= 0) {
      close(traceFd);
      traceFd = -1;
      return 0;
    }
    traceLength += (size_t)count;
    traceBuffer[traceLength] = 0;
    char* start = traceBuffer;
    char* end;
    while ((end = strchr(start, '\n'))) {
      *end = 0;
      takeLine(start);
      start = end + 1;
    }
    traceLength = strlen(start);
    memmove(traceBuffer, start, traceLength);
    if (traceLength == sizeof traceBuffer - 1) traceLength = 0; /* a line too long: dropped */
  }
}

/* Waits up to `timeout` ms for the trace (or `other`, when not -1) to have something to read. */
static void waitForTrace(int other, int timeout) {
  struct pollfd fds[2] = {{traceFd, POLLIN, 0}, {other, POLLIN, 0}};
  if (poll(fds, other >= 0 ? 2 : 1, timeout) > 0 && fds[0].revents) drainTrace();
}

/* Blocks (through inotify) until `path` exists, following its folder's creation; gives up, ending
 * the program, when it has not appeared within two minutes. Returns the inotify instance, for the
 * caller to close once it no longer times anything: closing one waits for the kernel to retire its
 * watches, which can take tens of milliseconds. */
static int awaitPath(const char* path, pid_t child) {
  const long long giveUpNs = nowNs() + 120LL * 1000000000LL;
  char folder[PATH_MAX], parent[PATH_MAX];
  snprintf(folder, sizeof folder, "%s", path);
  *strrchr(folder, '/') = 0;
  snprintf(parent, sizeof parent, "%s", folder);
  *strrchr(parent, '/') = 0;
  int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watcher < 0) die("inotify");
  inotify_add_watch(watcher, parent, IN_CREATE | IN_MOVED_TO);
  int watchingFolder = 0;
  struct stat status;
  for (;;) {
    if (!watchingFolder && inotify_add_watch(watcher, folder, IN_CREATE | IN_MOVED_TO) >= 0) watchingFolder = 1;
    if (stat(path, &status) == 0) break;
    if (waitpid(child, NULL, WNOHANG) == child) {
      fprintf(stderr, "the program ended before its socket appeared\n");
      exit(1);
    }
    if (nowNs() > giveUpNs) {
      fprintf(stderr, "no socket appeared at %s within two minutes\n", path);
      kill(child, SIGKILL);
      waitpid(child, NULL, 0);
      exit(1);
    }
    waitForTrace(watcher, 1000);
    char events[4096];
    while (read(watcher, events, sizeof events) > 0) {
    }
  }
  return watcher;
}

/* One exchange on the control socket; returns when the reply line has arrived. */
static void exchange(const char* path, const char* request) {
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  int fd;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) die("socket");
    if (connect(fd, (const struct sockaddr*)&address, sizeof address) == 0) break;
    if (errno != ECONNREFUSED && errno != ENOENT) die("connect");
    close(fd); /* bound, not yet listening: a moment */
    struct timespec pause = {0, 200000};
    nanosleep(&pause, NULL);
  }
  if (write(fd, request, strlen(request)) != (ssize_t)strlen(request)) die("write");
  char reply[4096];
  size_t length = 0;
  while (length < sizeof reply && !memchr(reply, '\n', length)) {
    ssize_t count = read(fd, reply + length, sizeof reply - length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    length += (size_t)count;
  }
  close(fd);
}

static long long cpuTicks(pid_t pid) {
  char path[64], text[2048];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* file = fopen(path, "r");
  if (!file) return -1;
  size_t length = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  text[length] = 0;
  const char* field = strrchr(text, ')');
  unsigned long long user = 0, system = 0;
  if (!field || sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return -1;
  return (long long)(user + system);
}

static long rssKib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* file = fopen(path, "r");
  long kib = -1;
  if (!file) return -1;
  while (fgets(line, sizeof line, file))
    if (sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  fclose(file);
  return kib;
}

int main(int argc, char** argv) {
  const char* socketPath = NULL;
  int quiet = 1000, limit = 15000, first = 1;
  for (; first < argc && strcmp(argv[first], "--") != 0; ++first) {
    if (first + 1 >= argc) break;
    if (strcmp(argv[first], "--socket") == 0)
      socketPath = argv[++first];
    else if (strcmp(argv[first], "--quiet") == 0)
      quiet = atoi(argv[++first]);
    else if (strcmp(argv[first], "--limit") == 0)
      limit = atoi(argv[++first]);
  }
  if (first + 1 >= argc) {
    fprintf(stderr, "usage: %s [--socket <path>] [--quiet <ms>] [--limit <ms>] -- <program> [arguments…]\n", argv[0]);
    return 2;
  }
  int trace[2];
  if (pipe2(trace, O_CLOEXEC) != 0) die("pipe");
  char number[16];
  snprintf(number, sizeof number, "%d", trace[1]);
  setenv("TARNIVOX_TRACE_FD", number, 1);

  const long long origin = nowNs();
  const pid_t child = fork();
  if (child < 0) die("fork");
  if (child == 0) {
    fcntl(trace[1], F_SETFD, 0); /* the program keeps the write end */
    execv(argv[first + 1], argv + first + 1);
    _exit(127);
  }
  close(trace[1]);
  traceFd = trace[0];
  fcntl(traceFd, F_SETFL, O_NONBLOCK);

  if (socketPath) {
    const int watcher = awaitPath(socketPath, child);
    exchange(socketPath, "[\"list\"]\n");
    readyNs = nowNs();
    close(watcher);
  } else {
    while (readyNs < 0 && traceFd >= 0) waitForTrace(-1, 1000);
  }

  /* Quiet: no drawing and under 2 % of a core over the last `quiet` ms. */
  const long hz = sysconf(_SC_CLK_TCK);
  long long windowStart = nowNs(), windowTicks = cpuTicks(child), quietNs = -1;
  while (nowNs() - origin < (long long)limit * 1000000LL) {
    waitForTrace(-1, 50);
    const long long now = nowNs();
    if (lastTraceNs > windowStart) {
      windowStart = now;
      windowTicks = cpuTicks(child);
      continue;
    }
    if (now - windowStart < (long long)quiet * 1000000LL) continue;
    const long long ticks = cpuTicks(child);
    if ((double)(ticks - windowTicks) / (double)hz * 1e9 <= 0.02 * (double)(now - windowStart)) {
      quietNs = windowStart;
      break;
    }
    windowStart = now;
    windowTicks = ticks;
  }
  const long rss = rssKib(child);
  /* What the trace holds so far is read first; what comes after the request to end is not counted. */
  drainTrace();
  endNs = nowNs();
  kill(child, SIGTERM);
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  for (int round = 0; round < 10 && drainTrace(); ++round) waitForTrace(-1, 100);
  printf("ready %.1f first-paint %.1f last-paint %.1f paints %d rss-kib %ld quiet %.1f\n",
         ms(readyNs, origin), ms(firstPaintNs, origin), ms(lastPaintNs, origin), paints, rss,
         ms(quietNs, origin));
  return 0;
}
