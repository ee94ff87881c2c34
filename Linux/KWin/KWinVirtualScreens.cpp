/*
 * Creates virtual screens by asking KWin for virtual outputs that are streamed over PipeWire. The
 * constructor binds the screen cast global if it is offered, and isSupported() tells whether the
 * bound version is high enough. For a screen, makeScreen() builds the object and open() sends the
 * request. KWin's answer then comes through the stream's listener, which hands the PipeWire node
 * to streamAdded() or the error to fail(). Closing the stream, by close() or by the screen's
 * destructor, ends the output.
 */
#include "Linux/KWin/KWinVirtualScreens.hpp"

#include <wayland-client.h>
#include <zkde-screencast-unstable-v1-client.h>

#include <algorithm>

namespace tarnivox {

// A screen together with the stream that keeps its output alive. The destructor closes a stream
// that close() has not already taken.
struct KWinVirtualScreens::KWinScreen : Screen {
  using Screen::Screen;
  ~KWinScreen() override {
    if (stream) zkde_screencast_stream_unstable_v1_close(stream);
  }
  KWinVirtualScreens* owner = nullptr;
  // Weak, because a shared pointer to itself would keep the screen alive for good.
  std::weak_ptr<KWinScreen> self;  // for the stream's listener
  zkde_screencast_stream_unstable_v1* stream = nullptr;
  std::string output;  // the name KWin gives the output
};

// The stream's listener functions.
struct KWinScreencastListeners {
  using Screen = KWinVirtualScreens::KWinScreen;

  // The listener gets a raw pointer; locking `self` gives the handler a share in the screen, so it
  // survives the handler even if fail() drops the other owners. The handlers also skip a screen
  // that has already ended.
  static std::shared_ptr<Screen> of(void* data) { return static_cast<Screen*>(data)->self.lock(); }

  static void closed(void* data, zkde_screencast_stream_unstable_v1*) {
    if (const auto screen = of(data); screen && !screen->ended)
      screen->owner->fail(screen, "KWin closed the virtual output's stream");
  }
  static void created(void* data, zkde_screencast_stream_unstable_v1*, std::uint32_t node) {
    if (const auto screen = of(data); screen && !screen->ended) screen->owner->streamAdded(screen, node);
  }
  static void failed(void* data, zkde_screencast_stream_unstable_v1*, const char* error) {
    if (const auto screen = of(data); screen && !screen->ended)
      screen->owner->fail(screen, "KWin refused the virtual output: " + std::string(error ? error : ""));
  }

  static constexpr zkde_screencast_stream_unstable_v1_listener streamListener{&closed, &created, &failed};
};

KWinVirtualScreens::KWinVirtualScreens(std::shared_ptr<WaylandConnection> connection, PipeWireRemote pipeWire,
                                       PipeWireLibraryAccess library)
    : PipeWireVirtualScreens(std::move(pipeWire), std::move(library), "KWin", "kwin-virtual-screen:"),
      connection_(std::move(connection)) {
  if (!connection_ || !connection_->isUsable()) return;
  const auto offered = connection_->globals(zkde_screencast_unstable_v1_interface.name);
  if (offered.empty()) {
    log().notice("KWin does not offer its screen casts to this program: no virtual screens ({})", notTrusted);
    return;
  }
  version_ = WaylandConnection::boundVersion(offered.front(), newestScreencast);
  screencast_ = reinterpret_cast<zkde_screencast_unstable_v1*>(
      connection_->bind(offered.front(), zkde_screencast_unstable_v1_interface, newestScreencast));
  // Version 0 stands for nothing bound, in the log line below as well.
  if (!screencast_) version_ = 0;
  log().notice("KWin offers its screen casts version {} (bound at {})", offered.front().version, version_);
}

KWinVirtualScreens::~KWinVirtualScreens() {
  // Must run in this destructor: once the base class destructor runs, this class's overrides and
  // `connection_` are no longer available. The streams also go before the object that created
  // them.
  endAll();
  if (screencast_) zkde_screencast_unstable_v1_destroy(screencast_);
  if (connection_) connection_->flush();
}

bool KWinVirtualScreens::isSupported() const {
  return screencast_ != nullptr && version_ >= firstWithVirtualOutputs;
}

// Empty when virtual screens work. Otherwise a bound object means its version is too low, and no
// object gives the other text.
std::string KWinVirtualScreens::unavailableReason() const {
  if (isSupported()) return {};
  return std::string(screencast_ ? tooOld : notTrusted);
}

// Derived from the id alone, so the same configuration asks for the same name each time. An id
// starting with 3f2a9c1e gives Tarnivox-3f2a9c1e, and outputName() makes Virtual-Tarnivox-3f2a9c1e
// of it.
std::string KWinVirtualScreens::askedName(const VirtualScreenConfig& config) {
  return "Tarnivox-" + config.id().string().substr(0, 8);
}

// Has to match the name KWin shows for the output, or displayOfOutput() will not find the screen.
std::string KWinVirtualScreens::outputName(std::string_view asked) { return "Virtual-" + std::string(asked); }

std::optional<DisplayID> KWinVirtualScreens::displayOfOutput(std::string_view output) const {
  for (const auto& [id, screen] : live())
    if (static_cast<const KWinScreen&>(*screen).output == output) return screen->display;
  return std::nullopt;
}

std::shared_ptr<PipeWireVirtualScreens::Screen> KWinVirtualScreens::makeScreen(const VirtualScreenConfig& config,
                                                                               DisplayID display) {
  auto screen = std::make_shared<KWinScreen>(config, display);
  screen->owner = this;
  // Set after construction, since a weak pointer needs the shared owner to exist first.
  screen->self = screen;
  return screen;
}

void KWinVirtualScreens::open(const std::shared_ptr<Screen>& screen) {
  auto& kwin = static_cast<KWinScreen&>(*screen);
  const auto& config = screen->config;
  const std::string name = askedName(config);
  kwin.output = outputName(name);
  // Width and height are the configuration's own, at scale 1, with the pointer drawn into the
  // picture.
  kwin.stream = zkde_screencast_unstable_v1_stream_virtual_output(
      screencast_, name.c_str(), static_cast<std::int32_t>(config.width()), static_cast<std::int32_t>(config.height()),
      wl_fixed_from_int(1), ZKDE_SCREENCAST_UNSTABLE_V1_POINTER_EMBEDDED);
  if (!kwin.stream) return fail(screen, "KWin cannot be reached");
  // Attached before any event of the new stream can be dispatched, so neither the node nor a
  // refusal is missed.
  zkde_screencast_stream_unstable_v1_add_listener(kwin.stream, &KWinScreencastListeners::streamListener, &kwin);
  connection_->flush();
}

void KWinVirtualScreens::close(Screen& screen) {
  auto& kwin = static_cast<KWinScreen&>(screen);
  // A second call does nothing: the exchange below leaves the pointer null, which also keeps the
  // destructor from closing the stream again.
  if (!kwin.stream) return;
  // KWin removes the output with its stream.
  zkde_screencast_stream_unstable_v1_close(std::exchange(kwin.stream, nullptr));
  connection_->flush();
}

}  // namespace tarnivox
