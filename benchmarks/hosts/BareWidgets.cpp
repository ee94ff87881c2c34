// The yardstick of the start-up and idle benchmarks: a bare Qt Widgets program that shows one
// window, then idles until it is terminated. With `--socket <path>` it also answers on a local
// stream socket there, as the application answers `tvx`: one line back for each request line, one
// request per connection, non-blocking on the event loop. On the descriptor TARNIVOX_TRACE_FD
// names (benchmarks/startup.sh runs it through bench_StartProbe) it writes "ready <ns>" once its
// event loop runs and "paint <ns>" for each drawing of its window, <ns> being the steady clock
// (CLOCK_MONOTONIC).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int traceDescriptor = -1;

void trace(const char* word, std::chrono::steady_clock::time_point when) {
  if (traceDescriptor < 0) return;
  char line[48];
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  const int length = std::snprintf(line, sizeof line, "%s %lld\n", word, static_cast<long long>(nanoseconds));
  (void)::write(traceDescriptor, line, static_cast<std::size_t>(length));
}

// One line per drawing: the paints of one pass over the window's widgets.
class PaintTrace : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !drawing_) {
      drawing_ = true;
      const auto began = std::chrono::steady_clock::now();
      QMetaObject::invokeMethod(
          this,
          [this, began] {
            drawing_ = false;
            trace("paint", began);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool drawing_ = false;
};

// One connection: gathers the request line, answers it with one line and closes.
class Connection : public QObject {
 public:
  Connection(int descriptor, QObject* parent)
      : QObject(parent), descriptor_(descriptor), notifier_(descriptor, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, &Connection::readable);
  }
  ~Connection() override { ::close(descriptor_); }

 private:
  void readable() {
    char buffer[4096];
    const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
    if (count < 0 && errno == EAGAIN) return;
    if (count > 0) request_.append(buffer, static_cast<std::size_t>(count));
    if (count > 0 && request_.find('\n') == std::string::npos && request_.size() < 65536) return;
    static constexpr char reply[] = "{\"status\":0,\"text\":\"\"}\n";
    if (count > 0) (void)::send(descriptor_, reply, sizeof reply - 1, MSG_NOSIGNAL);
    notifier_.setEnabled(false);
    deleteLater();
  }

  int descriptor_;
  QSocketNotifier notifier_;
  std::string request_;
};

// Listens at `path` (its folder made private when missing); false when it cannot.
bool listenAt(const char* path, QObject* parent) {
  std::string folder(path);
  folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
  if (!folder.empty()) (void)::mkdir(folder.c_str(), 0700);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  (void)::unlink(path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0)
    return false;
  auto* notifier = new QSocketNotifier(listener, QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [listener, parent] {
    int accepted;
    while ((accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
      new Connection(accepted, parent);
  });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* variable = std::getenv("TARNIVOX_TRACE_FD")) traceDescriptor = std::atoi(variable);
  QApplication application(argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--socket") == 0 && !listenAt(argv[i + 1], &application)) {
      std::perror(argv[i + 1]);
      return 1;
    }
  PaintTrace paints;
  application.installEventFilter(&paints);
  QWidget window;
  window.resize(980, 620);
  window.show();
  QTimer::singleShot(0, [] { trace("ready", std::chrono::steady_clock::now()); });
  return QApplication::exec();
}
