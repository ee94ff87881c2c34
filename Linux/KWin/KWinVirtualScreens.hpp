#pragma once
// On KDE Plasma's Wayland session (KWin), the user's virtual screens (PipeWireVirtualScreens):
// each a virtual output KWin makes for a screen cast (`zkde_screencast_unstable_v1`'s
// `stream_virtual_output`, of the screen's size at scale 1, the pointer drawn in), whose stream's
// PipeWire node (`created`) a consumer holds for as long as the screen exists; closing the stream
// removes the output. KWin names the output after the screen and places and scales it itself; it
// offers no refresh rate of its own, so the consumer asks for the screen's. KWin offers the screen
// casts only to a program it trusts: one whose installed desktop entry names the interface in
// X-KDE-Wayland-Interfaces (the application's io.tarnivox.Tarnivox.desktop does) and whose
// running executable is the one that entry starts. Where it does not, or refuses a stream
// (`failed`, with KWin's own words), the screens are unavailable or failed with the reason.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Linux/PipeWire/PipeWireVirtualScreens.hpp"
#include "Linux/Wayland/WaylandConnection.hpp"

struct zkde_screencast_unstable_v1;

namespace tarnivox {

class KWinVirtualScreens : public PipeWireVirtualScreens {
 public:
  // The newest version this build speaks, and the first with virtual outputs.
  static constexpr std::uint32_t newestScreencast = 3;
  static constexpr std::uint32_t firstWithVirtualOutputs = 2;
  // As long as the other worlds' reasons, which the tour's cards and the page show in full.
  static constexpr std::string_view notTrusted =
      "KWin даёт виртуальные экраны лишь приложению, установленному с файлом .desktop";
  static constexpr std::string_view tooOld = "Эта версия KWin не создаёт виртуальных экранов";

  // Binds the screen casts where the compositor on `connection` offers them to this program.
  KWinVirtualScreens(std::shared_ptr<WaylandConnection> connection, PipeWireRemote pipeWire,
                     PipeWireLibraryAccess library = pipeWireLibrary);
  // Closes every stream (KWin removes the outputs), then the PipeWire connection.
  ~KWinVirtualScreens() override;

  bool isSupported() const override;
  std::string unavailableReason() const override;
  // The version of the screen casts bound (0 when KWin does not offer them to this program).
  std::uint32_t boundVersion() const { return version_; }

  // The display id of KWin's output named `output`, for the display list, when it is a live
  // screen's virtual output.
  std::optional<DisplayID> displayOfOutput(std::string_view output) const;
  // The name KWin gives the virtual output of a screen: "Virtual-" and the name it was asked for.
  static std::string outputName(std::string_view asked);
  // The name a screen's output is asked for: the screen's own, with its id's start to keep two
  // screens of one name apart.
  static std::string askedName(const VirtualScreenConfig& config);

  struct KWinScreen;

 private:
  std::shared_ptr<Screen> makeScreen(const VirtualScreenConfig& config, DisplayID display) override;
  void open(const std::shared_ptr<Screen>& screen) override;
  void close(Screen& screen) override;

  std::shared_ptr<WaylandConnection> connection_;
  zkde_screencast_unstable_v1* screencast_ = nullptr;
  std::uint32_t version_ = 0;

  friend struct KWinScreencastListeners;
};

}  // namespace tarnivox
