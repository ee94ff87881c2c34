#pragma once
// The one command vocabulary of every control channel: the words of `tvx` and the console,
// links of the application's scheme, HTTP paths, stored hotkey bindings, intents and widgets.
// One executor runs every command, so a new command is added here once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

class AppCommand {
 public:
  enum class Switch { on, off, toggle };
  // `pult` is the control panel; every other surface is a section of the main window.
  // `virtual_` is written "virtual".
  enum class Surface { pult, desk, presets, rules, links, hotkeys, virtual_, studio, general };

  // A preset named by its identifier or by its name.
  class PresetReference {
   public:
    static PresetReference byID(Uuid id) { return PresetReference(id); }
    static PresetReference byName(std::string name) { return PresetReference(std::move(name)); }

    const Uuid* id() const { return std::get_if<Uuid>(&value_); }
    const std::string* name() const { return std::get_if<std::string>(&value_); }

    friend bool operator==(const PresetReference& a, const PresetReference& b);

   private:
    explicit PresetReference(std::variant<Uuid, std::string> value) : value_(std::move(value)) {}
    std::variant<Uuid, std::string> value_;
  };

  // The cases, in declaration order. `display` is a display's name or hardware key exactly
  // as the user wrote it; the executor resolves it.
  struct ApplyPreset { PresetReference preset; };
  struct SetBrightness { std::string display; std::int64_t level = 0; };  // percent
  struct StepBrightness { bool up = true; };                               // display under the pointer
  struct SetXDRBoost { Switch state = Switch::toggle; };
  struct NightShift { Switch state = Switch::toggle; };
  struct TrueTone { Switch state = Switch::toggle; };
  struct Grayscale { Switch state = Switch::toggle; };
  struct SwitchInput { std::string display; std::string input; };
  struct MonitorPowerOff { std::string display; };
  struct Disconnect { std::string display; };
  struct Reconnect { std::string display; };
  struct SetHDR { std::string display; Switch state = Switch::toggle; };
  struct SetResolution {
    std::string display;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<bool> hiDPI;  // absent when the command names no pixel density
  };
  struct SetScale { std::string display; std::int64_t width = 0; };
  struct Rotate { std::string display; std::int64_t degrees = 0; };
  struct Blackout { std::string display; Switch state = Switch::toggle; };
  struct Open { Surface surface = Surface::pult; };

  using Case = std::variant<ApplyPreset, SetBrightness, StepBrightness, SetXDRBoost, NightShift, TrueTone, Grayscale,
                            SwitchInput, MonitorPowerOff, Disconnect, Reconnect, SetHDR, SetResolution, SetScale,
                            Rotate, Blackout, Open>;
  template <class C>
  static constexpr bool isCase = []<class... Cases>(std::variant<Cases...>*) {
    return (std::is_same_v<C, Cases> || ...);
  }(static_cast<Case*>(nullptr));

  // Every case is a command; nothing else converts to one.
  template <class C>
    requires isCase<std::remove_cvref_t<C>>
  AppCommand(C&& value) : case_(std::forward<C>(value)) {}  // NOLINT(google-explicit-constructor)

  static AppCommand applyPreset(PresetReference preset) { return ApplyPreset{std::move(preset)}; }
  static AppCommand setBrightness(std::string display, std::int64_t level) { return SetBrightness{std::move(display), level}; }
  static AppCommand stepBrightness(bool up) { return StepBrightness{up}; }
  static AppCommand setXDRBoost(Switch state) { return SetXDRBoost{state}; }
  static AppCommand nightShift(Switch state) { return NightShift{state}; }
  static AppCommand trueTone(Switch state) { return TrueTone{state}; }
  static AppCommand grayscale(Switch state) { return Grayscale{state}; }
  static AppCommand switchInput(std::string display, std::string input) { return SwitchInput{std::move(display), std::move(input)}; }
  static AppCommand monitorPowerOff(std::string display) { return MonitorPowerOff{std::move(display)}; }
  static AppCommand disconnect(std::string display) { return Disconnect{std::move(display)}; }
  static AppCommand reconnect(std::string display) { return Reconnect{std::move(display)}; }
  static AppCommand setHDR(std::string display, Switch state) { return SetHDR{std::move(display), state}; }
  static AppCommand setResolution(std::string display, std::int64_t width, std::int64_t height, std::optional<bool> hiDPI) {
    return SetResolution{std::move(display), width, height, hiDPI};
  }
  static AppCommand setScale(std::string display, std::int64_t width) { return SetScale{std::move(display), width}; }
  static AppCommand rotate(std::string display, std::int64_t degrees) { return Rotate{std::move(display), degrees}; }
  static AppCommand blackout(std::string display, Switch state) { return Blackout{std::move(display), state}; }
  static AppCommand open(Surface surface) { return Open{surface}; }

  const Case& value() const { return case_; }
  template <class C>
  const C* as() const { return std::get_if<C>(&case_); }

  // Commands the executor refuses while experimental features are off.
  bool isExperimental() const;

  // ---- Switches and surfaces -------------------------------------------------------------
  // The target state: on gives true, off false, toggle the negation of `current`.
  static bool resolve(Switch state, bool current);
  static std::string_view rawValue(Switch state);
  static std::string_view rawValue(Surface surface);
  // Exact and case-sensitive ("On" is no switch).
  static std::optional<Switch> switchFromRawValue(std::string_view text);
  static std::optional<Surface> surfaceFromRawValue(std::string_view text);

  // ---- Command words ----------------------------------------------------------------------
  // The canonical words: a verb, then the payload, each element one word (never quoted).
  std::vector<std::string> arguments() const;
  // Reads command words; nothing when they form no command ("list" and "help" are none).
  static std::optional<AppCommand> parse(const std::vector<std::string>& arguments);
  // For words that `parse` refuses only because a number lies outside what the command takes
  // ("brightness Main 150", "rotate Main 45"): the answer that names the allowed values and the
  // command's synopsis. Nothing for any other words, those that parse included.
  static std::optional<std::string> outOfRangeText(const std::vector<std::string>& arguments);

  // One input of a monitor: its DDC/CI code and the names it answers to, in trial order.
  struct Input {
    std::uint8_t code = 0;
    std::vector<std::string> names;
  };
  // The code of the input that a typed text names: "0x11" or "17" by code, "HDMI 1", "hdmi-1"
  // or "hdmi1" by name, else by the short form of its kind and number ("vga1", "dvi1", "dp1",
  // "hdmi1", "usbc1"); nothing when none matches.
  static std::optional<std::uint8_t> matchInput(std::string_view text, const std::vector<Input>& inputs);

  // The help text that describes the words; here, so that `tvx` prints it without the command
  // model's compiled code.
  static constexpr std::string_view usage =
      "tvx list                                   экраны: имя, ключ, яркость, режим\n"
      "tvx preset <имя>                           применить пресет\n"
      "tvx brightness <экран> <0…100>             яркость в процентах\n"
      "tvx brightness up|down                     шаг яркости экрана под курсором\n"
      "tvx extra on|off|toggle                    экстра-яркость встроенного экрана (старое имя: xdr)\n"
      "tvx nightshift|truetone|grayscale on|off|toggle\n"
      "tvx input <экран> <вход>                   вход монитора: hdmi1, dp1, 0x11 или своё имя\n"
      "tvx poweroff <экран>                       выключить монитор по DDC\n"
      "tvx resolution <экран> <Ш>x<В> [hidpi|lodpi]\n"
      "tvx scale <экран> <ширина>                 плавный масштаб, сразу, без отсчёта\n"
      "tvx rotate <экран> 0|90|180|270            поворот, сразу, без отсчёта\n"
      "tvx blackout <экран> on|off|toggle         погасить экран (чёрный), вернуть — любая клавиша на нём\n"
      "tvx disconnect|reconnect <экран>           экспериментальное\n"
      "tvx hdr <экран> on|off|toggle              экспериментальное\n"
      "tvx open pult|desk|presets|rules|links|hotkeys|virtual|studio|general\n"
      "\n"
      "<экран> — имя (в кавычках, если с пробелами) или ключ из tvx list.";

  // ---- Links --------------------------------------------------------------------------------
  static constexpr std::string_view urlScheme = "tarnivox";
  // Reads a link; nothing when it is none of the link forms.
  static std::optional<AppCommand> parse(std::string_view url);
  // The link of `applyPreset`, `setBrightness` and `open`; nothing for the others.
  std::optional<std::string> url() const;

  friend bool operator==(const AppCommand& a, const AppCommand& b);

 private:
  Case case_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::AppCommand::PresetReference> {
  std::size_t operator()(const tarnivox::AppCommand::PresetReference& reference) const noexcept;
};

template <>
struct std::hash<tarnivox::AppCommand> {
  std::size_t operator()(const tarnivox::AppCommand& command) const noexcept;
};
