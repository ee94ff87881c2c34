/* The least a C program does for the exchange `tvx list` makes, for the round-trip benchmark
 * (benchmarks/tvx_list.sh): connects to the control socket in $XDG_RUNTIME_DIR, writes the request
 * line, reads the reply line, prints its text and exits with its status. It trusts the reply to be
 * the compact form the application writes ({"status":N,"text":"…"}) and reads only the escapes
 * that form uses for a listing. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(void) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (!runtime ||
      snprintf(address.sun_path, sizeof address.sun_path, "%s/io.tarnivox.Tarnivox/control.sock", runtime) >=
          (int)sizeof address.sun_path)
    return 3;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, (const struct sockaddr*)&address, sizeof address) != 0) return 3;
  static const char request[] = "[\"list\"]\n";
  if (write(fd, request, sizeof request - 1) != (ssize_t)(sizeof request - 1)) return 3;

  char reply[4096];
  size_t length = 0;
  while (length < sizeof reply - 1 && !memchr(reply, '\n', length)) {
    ssize_t count = read(fd, reply + length, sizeof reply - 1 - length);
    if (count <= 0) break;
    length += (size_t)count;
  }
  close(fd);
  reply[length] = 0;

  const char* status = strstr(reply, "\"status\":");
  const char* text = strstr(reply, "\"text\":\"");
  if (!status || !text) return 3;
  char out[4096];
  size_t n = 0;
  for (const char* p = text + 8; *p && *p != '"' && n < sizeof out - 1; ++p) {
    if (*p == '\\' && p[1]) {
      ++p;
      out[n++] = *p == 't' ? '\t' : *p == 'n' ? '\n' : *p;
    } else {
      out[n++] = *p;
    }
  }
  out[n++] = '\n';
  fwrite(out, 1, n, stdout);
  return atoi(status + 9);
}
