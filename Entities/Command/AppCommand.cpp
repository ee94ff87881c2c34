/*
 * Translates commands between the `AppCommand` variant, lists of words and links of the
 * application's scheme. Both parsers check numbers and switch words before they call a factory, so
 * a refused text gives nothing instead of a half-filled command. `arguments` writes the words that
 * the word parser reads, and equality and hashing are built on the same words, so changing them
 * can change which commands count as equal. `outOfRangeText` runs the word parser first and
 * explains only what that refused. `matchInput` stands apart and finds a typed text in a list of
 * inputs.
 */
#include "Entities/Command/AppCommand.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "Entities/Command/URLComponents.hpp"
#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

// Used in both directions: `rawValue` writes from this table and `switchFromRawValue` reads with
// it, so a word changed here also changes what the parsers accept.
constexpr json::StringTable<AppCommand::Switch, 3> kSwitchNames{{
    {AppCommand::Switch::on, "on"},
    {AppCommand::Switch::off, "off"},
    {AppCommand::Switch::toggle, "toggle"},
}};

// These words serve the `open` command and the path of an `open` link. They have to be lower case,
// because both parsers lower the typed text before looking it up.
constexpr json::StringTable<AppCommand::Surface, 9> kSurfaceNames{{
    {AppCommand::Surface::pult, "pult"},
    {AppCommand::Surface::desk, "desk"},
    {AppCommand::Surface::presets, "presets"},
    {AppCommand::Surface::rules, "rules"},
    {AppCommand::Surface::links, "links"},
    {AppCommand::Surface::hotkeys, "hotkeys"},
    {AppCommand::Surface::virtual_, "virtual"},
    {AppCommand::Surface::studio, "studio"},
    {AppCommand::Surface::general, "general"},
}};

// Independent of the locale and defined for negative `char` values, which `std::isdigit` is not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional "+" or "-", then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> integerWord(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  // Refuses an empty word as well as a lone sign.
  if (word.empty()) return std::nullopt;
  // The magnitude is gathered unsigned because |INT64_MIN| is one more than the largest signed
  // value.
  constexpr std::uint64_t kMagnitudeLimit = std::uint64_t{1} << 63;  // |INT64_MIN|
  std::uint64_t magnitude = 0;
  for (const char c : word) {
    if (!isDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, so nothing can overflow. At magnitude 922337203685477580 a
    // digit 8 still fits, since (limit − 8) / 10 is that same number; a digit 9 gives
    // 922337203685477579 and is refused.
    if (magnitude > (kMagnitudeLimit - digit) / 10) return std::nullopt;  // refused, never wrapped
    magnitude = magnitude * 10 + digit;
  }
  // Negating 2^63 as a signed value would overflow, so the minimum is returned as a constant.
  // Without a minus the same magnitude is out of range and refused below.
  if (negative) return magnitude == kMagnitudeLimit ? std::numeric_limits<std::int64_t>::min()
                                                    : -static_cast<std::int64_t>(magnitude);
  if (magnitude == kMagnitudeLimit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

// Both bounds are inclusive. A malformed word and a number out of range give the same empty
// result, which is why `outOfRangeText` looks at the digits itself.
std::optional<std::int64_t> integerWithin(std::string_view word, std::int64_t low, std::int64_t high) {
  const auto value = integerWord(word);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// The pieces of `text` between separators, empty ones dropped.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
  // The pieces are views into `text`, so the string behind it must live as long as they are used;
  // `outOfRangeText` keeps its lowered copy in a variable for this.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    // After the last separator `find` gives `npos`, which `min` turns into the end of the text;
    // `end + 1` then exceeds the size and ends the loop.
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// "2560x1440": split at every "x", empty pieces dropped, two positive integers.
std::optional<std::pair<std::int64_t, std::int64_t>> sizeWord(std::string_view lowered) {
  // Because empty pieces are dropped, "2560xx1440" also reads as 2560 by 1440, while
  // "2560x1440x60" has three pieces and is refused.
  const auto pieces = nonEmptyPieces(lowered, 'x');
  if (pieces.size() != 2) return std::nullopt;
  const auto max = std::numeric_limits<std::int64_t>::max();
  const auto width = integerWithin(pieces[0], 1, max);
  const auto height = integerWithin(pieces[1], 1, max);
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// An optional "+", then one or more digits of `base`, from 0 to 255.
std::optional<std::uint8_t> byteNumber(std::string_view text, int base) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    // Stays −1 for a character that is no digit in this base. Hex letters count only in lower
    // case, so `matchInput` lowers the text first.
    int digit = -1;
    if (isDigit(c)) digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Checked after each digit, so `value` is at most 255 before the next step and the unsigned
    // arithmetic cannot overflow.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// The short form of an input's kind and number that the usage shows ("dp1"), for the inputs
// whose MCCS code names one; the inputs of a kind are numbered from 1.
std::optional<std::string> shortInputName(std::uint8_t code) {
  struct Kind {
    std::string_view prefix;
    std::uint8_t first;
    std::uint8_t last;
  };
  // Each row covers a run of codes, and the number is the distance from the first one plus 1: code
  // 17 gives "hdmi1", 18 gives "hdmi2" and 16 gives "dp2".
  static constexpr Kind kinds[] = {{"vga", 1, 2}, {"dvi", 3, 4}, {"dp", 15, 16}, {"hdmi", 17, 19}, {"usbc", 27, 27}};
  for (const auto& kind : kinds)
    if (code >= kind.first && code <= kind.last) return std::string(kind.prefix) + std::to_string(code - kind.first + 1);
  // An empty result equals no key in `matchInput`, so a code outside these ranges can only be
  // found by its number or a listed name.
  return std::nullopt;
}

// Input names compare without case, white space, "-" and "_": "HDMI 1" is "hdmi1".
std::string inputNameKey(std::string_view text) {
  const std::string lowered = unicode::lowercased(text);
  std::string out;
  for (const auto character : unicode::characters(lowered)) {
    if (unicode::isWhiteSpace(character) || character == "-" || character == "_") continue;
    out += character;
  }
  return out;
}

std::string decimal(std::int64_t value) { return std::to_string(value); }

}  // namespace

// An identifier and a name are never equal, even when the name spells that identifier. Names that
// differ only in Unicode composition are equal, so the hash below must use the canonical form.
bool operator==(const AppCommand::PresetReference& a, const AppCommand::PresetReference& b) {
  if (a.id() && b.id()) return *a.id() == *b.id();
  if (a.name() && b.name()) return unicode::canonicallyEqual(*a.name(), *b.name());
  return false;
}

// ---- Switches and surfaces --------------------------------------------------------------------

bool AppCommand::resolve(Switch state, bool current) {
  switch (state) {
    case Switch::on: return true;
    case Switch::off: return false;
    case Switch::toggle: return !current;
  }
  // Reached only by a value outside the enumeration, such as a cast integer, which then leaves the
  // state as it is.
  return current;
}

std::string_view AppCommand::rawValue(Switch state) { return json::enumToString(kSwitchNames, state); }
std::string_view AppCommand::rawValue(Surface surface) { return json::enumToString(kSurfaceNames, surface); }

std::optional<AppCommand::Switch> AppCommand::switchFromRawValue(std::string_view text) {
  return json::enumFromString(kSwitchNames, text);
}

std::optional<AppCommand::Surface> AppCommand::surfaceFromRawValue(std::string_view text) {
  return json::enumFromString(kSurfaceNames, text);
}

// A case not listed here counts as ordinary, so a new experimental command has to be added to this
// line.
bool AppCommand::isExperimental() const {
  return as<Disconnect>() || as<Reconnect>() || as<SetHDR>();
}

// ---- Command words ---------------------------------------------------------------------------

std::vector<std::string> AppCommand::arguments() const {
  const auto word = [](Switch state) { return std::string(rawValue(state)); };
  // The verb, the word count and the word order of each branch must agree with what the word
  // parser expects, or a written command could not be read back.
  return std::visit(
      [&](const auto& c) -> std::vector<std::string> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, ApplyPreset>) {
          // A reference holds either an identifier or a name, so `name()` is not null when `id()`
          // is.
          return {"preset", c.preset.id() ? c.preset.id()->string() : *c.preset.name()};
        } else if constexpr (std::is_same_v<C, SetBrightness>) {
          return {"brightness", c.display, decimal(c.level)};
        } else if constexpr (std::is_same_v<C, StepBrightness>) {
          return {"brightness", c.up ? "up" : "down"};
        } else if constexpr (std::is_same_v<C, SetXDRBoost>) {
          return {"xdr", word(c.state)};  // the older verb, which every stored binding knows
        } else if constexpr (std::is_same_v<C, NightShift>) {
          return {"nightshift", word(c.state)};
        } else if constexpr (std::is_same_v<C, TrueTone>) {
          return {"truetone", word(c.state)};
        } else if constexpr (std::is_same_v<C, Grayscale>) {
          return {"grayscale", word(c.state)};
        } else if constexpr (std::is_same_v<C, SwitchInput>) {
          return {"input", c.display, c.input};
        } else if constexpr (std::is_same_v<C, MonitorPowerOff>) {
          return {"poweroff", c.display};
        } else if constexpr (std::is_same_v<C, Disconnect>) {
          return {"disconnect", c.display};
        } else if constexpr (std::is_same_v<C, Reconnect>) {
          return {"reconnect", c.display};
        } else if constexpr (std::is_same_v<C, SetHDR>) {
          return {"hdr", c.display, word(c.state)};
        } else if constexpr (std::is_same_v<C, SetResolution>) {
          std::vector<std::string> words{"resolution", c.display, decimal(c.width) + "x" + decimal(c.height)};
          // The density word appears only when one was given, so that reading the words back keeps
          // "not named" apart from `false`.
          if (c.hiDPI) words.push_back(*c.hiDPI ? "hidpi" : "lodpi");
          return words;
        } else if constexpr (std::is_same_v<C, SetScale>) {
          return {"scale", c.display, decimal(c.width)};
        } else if constexpr (std::is_same_v<C, Rotate>) {
          return {"rotate", c.display, decimal(c.degrees)};
        } else if constexpr (std::is_same_v<C, Blackout>) {
          return {"blackout", c.display, word(c.state)};
        } else {
          // Breaks the build when a case is added to the variant without a branch of its own;
          // otherwise it would end up here.
          static_assert(std::is_same_v<C, Open>);
          return {"open", std::string(rawValue(c.surface))};
        }
      },
      case_);
}

// The verb and the word count together choose the branch, so a display name with spaces must
// arrive as a single word. Verbs and fixed keywords are compared in lower case; display, input and
// preset names are passed on as typed.
std::optional<AppCommand> AppCommand::parse(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  const std::string verb = unicode::lowercased(words.front());
  // Relies on the check for empty `words`, without which `begin() + 1` would lie past the end. A
  // lone verb gives an empty span and matches no branch.
  const std::span<const std::string> args(words.begin() + 1, words.end());
  const std::size_t count = args.size();
  const auto lowered = [&](std::size_t i) { return unicode::lowercased(args[i]); };
  const auto switchAt = [&](std::size_t i) { return switchFromRawValue(lowered(i)); };

  if (verb == "preset" && count == 1) {
    // A text that parses as a UUID is taken as an identifier, anything else as a name. A `byName`
    // reference whose name spells a UUID therefore comes back from its own words as `byID`.
    if (const auto id = Uuid::parse(args[0])) return applyPreset(PresetReference::byID(*id));
    return applyPreset(PresetReference::byName(args[0]));
  }
  // The word count tells a step from a level: "brightness up" is a step, while "brightness up 50"
  // sets a display called "up" to 50.
  if (verb == "brightness" && count == 1) {
    const auto direction = lowered(0);
    if (direction == "up" || direction == "down") return stepBrightness(direction == "up");
    return std::nullopt;
  }
  if (verb == "brightness" && count == 2) {
    if (const auto level = integerWithin(args[1], 0, 100)) return setBrightness(args[0], *level);
    return std::nullopt;
  }
  // Both verbs give the same command, and `arguments` writes only "xdr", so "extra on" comes back
  // as "xdr on".
  if ((verb == "extra" || verb == "xdr") && count == 1) {
    if (const auto state = switchAt(0)) return setXDRBoost(*state);
    return std::nullopt;
  }
  if ((verb == "nightshift" || verb == "truetone" || verb == "grayscale") && count == 1) {
    const auto state = switchAt(0);
    if (!state) return std::nullopt;
    if (verb == "nightshift") return nightShift(*state);
    if (verb == "truetone") return trueTone(*state);
    return grayscale(*state);
  }
  if (verb == "input" && count == 2) return switchInput(args[0], args[1]);
  if (verb == "poweroff" && count == 1) return monitorPowerOff(args[0]);
  if (verb == "disconnect" && count == 1) return disconnect(args[0]);
  if (verb == "reconnect" && count == 1) return reconnect(args[0]);
  if ((verb == "hdr" || verb == "blackout") && count == 2) {
    const auto state = switchAt(1);
    if (!state) return std::nullopt;
    return verb == "hdr" ? setHDR(args[0], *state) : blackout(args[0], *state);
  }
  if (verb == "resolution" && (count == 2 || count == 3)) {
    const auto size = sizeWord(lowered(1));
    if (!size) return std::nullopt;
    // Stays empty when there are two arguments; a third word other than "hidpi" or "lodpi" refuses
    // the whole command.
    std::optional<bool> hiDPI;
    if (count == 3) {
      const auto density = lowered(2);
      if (density != "hidpi" && density != "lodpi") return std::nullopt;
      hiDPI = density == "hidpi";
    }
    return setResolution(args[0], size->first, size->second, hiDPI);
  }
  if (verb == "scale" && count == 2) {
    // Only the lower bound is a rule here; whether a display offers the width is not checked.
    if (const auto width = integerWithin(args[1], 1, std::numeric_limits<std::int64_t>::max()))
      return setScale(args[0], *width);
    return std::nullopt;
  }
  if (verb == "rotate" && count == 2) {
    // The number is compared, not its spelling: "+90" and "090" both give 90, while "-90" and
    // "360" are refused.
    const auto degrees = integerWord(args[1]);
    if (degrees && (*degrees == 0 || *degrees == 90 || *degrees == 180 || *degrees == 270))
      return rotate(args[0], *degrees);
    return std::nullopt;
  }
  if (verb == "open" && count == 1) {
    if (const auto surface = surfaceFromRawValue(lowered(0))) return open(*surface);
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> AppCommand::outOfRangeText(const std::vector<std::string>& words) {
  // With parsing already known to fail, a number out of range is the only cause left once the
  // checks below have confirmed the verb, the word count and the digits.
  if (words.empty() || parse(words)) return std::nullopt;
  const std::string verb = unicode::lowercased(words.front());
  const std::size_t count = words.size() - 1;
  // Written as a whole number, whatever its size.
  const auto isNumber = [](std::string_view word) {
    // Unlike `integerWord` this sets no limit on length, so a level of twenty nines still gets the
    // answer that names 0 to 100.
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    return !word.empty() && std::ranges::all_of(word, isDigit);
  };
  if (verb == "brightness" && count == 2 && isNumber(words[2]))
    return "Яркость — целое число от 0 до 100: tvx brightness <экран> <0…100>";
  if (verb == "scale" && count == 2 && isNumber(words[2]))
    return "Ширина — целое число больше 0: tvx scale <экран> <ширина>";
  if (verb == "rotate" && count == 2 && isNumber(words[2]))
    return "Поворот — 0, 90, 180 или 270 градусов: tvx rotate <экран> 0|90|180|270";
  if (verb == "resolution" && (count == 2 || count == 3)) {
    const std::string size = unicode::lowercased(words[2]);
    const auto pieces = nonEmptyPieces(size, 'x');
    // Without a density word a valid one is assumed, so that the check below judges the size
    // alone.
    const std::string density = count == 3 ? unicode::lowercased(words[3]) : "hidpi";
    const bool densityRead = density == "hidpi" || density == "lodpi";
    // "0x1440" gets this answer. A misspelt density does not, since the size would then not be the
    // only mistake.
    if (pieces.size() == 2 && isNumber(pieces[0]) && isNumber(pieces[1]) && densityRead)
      return "Ширина и высота — целые числа больше 0: tvx resolution <экран> <Ш>x<В> [hidpi|lodpi]";
  }
  return std::nullopt;
}

std::optional<std::uint8_t> AppCommand::matchInput(std::string_view text, const std::vector<Input>& inputs) {
  // Tries a hexadecimal code, a decimal code, the listed names and the short forms, in that order.
  // A code counts only if the list contains it, so "2" can still match an input named "2" when no
  // input has code 2.
  const std::string typed = unicode::lowercased(unicode::trimmingHorizontalSpace(text));
  const auto listed = [&](std::uint8_t code) {
    for (const auto& input : inputs)
      if (input.code == code) return true;
    return false;
  };
  if (typed.starts_with("0x")) {
    // A "0x" text that gives no listed code is not refused here but goes on to the name
    // comparison; as a decimal number it fails at the "x".
    if (const auto code = byteNumber(std::string_view(typed).substr(2), 16); code && listed(*code)) return code;
  }
  if (const auto code = byteNumber(typed, 10); code && listed(*code)) return code;
  const std::string key = inputNameKey(typed);
  // When two inputs answer to the same name, the one listed first is returned.
  for (const auto& input : inputs)
    for (const auto& name : input.names)
      if (unicode::canonicallyEqual(inputNameKey(name), key)) return input.code;
  // Names first, so that a name the user gave wins over a short form.
  for (const auto& input : inputs)
    if (shortInputName(input.code) == key) return input.code;
  return std::nullopt;
}

// ---- Links ------------------------------------------------------------------------------------

std::optional<AppCommand> AppCommand::parse(std::string_view url) {
  const auto components = URLComponents::parse(url);
  if (!components || !components->scheme || !components->host) return std::nullopt;
  if (unicode::lowercased(*components->scheme) != urlScheme) return std::nullopt;
  // Scheme, host and path segments are compared in lower case, but `item` matches query names
  // exactly, so "Display=Main" does not supply `display`.
  const std::string host = unicode::lowercased(*components->host);

  std::vector<std::string> segments;
  // Dropping empty pieces makes "/apply" and "/apply/" the same single segment, and an empty path
  // or "/" gives no segment at all.
  for (const auto piece : nonEmptyPieces(components->path, '/')) segments.push_back(unicode::lowercased(piece));

  // The first item of that name decides; an item without a value or with an empty one is absent.
  const auto item = [&](std::string_view name) -> std::optional<std::string> {
    if (!components->queryItems) return std::nullopt;
    for (const auto& candidate : *components->queryItems) {
      if (candidate.name != name) continue;
      if (!candidate.value || candidate.value->empty()) return std::nullopt;
      return candidate.value;
    }
    return std::nullopt;
  };

  if (host == "preset" && segments == std::vector<std::string>{"apply"}) {
    // An `id` that is present but no UUID refuses the link even if it also has a `name`. An empty
    // `id` counts as absent, and then `name` decides.
    if (const auto id = item("id")) {
      if (const auto uuid = Uuid::parse(*id)) return applyPreset(PresetReference::byID(*uuid));
      return std::nullopt;
    }
    if (auto name = item("name")) return applyPreset(PresetReference::byName(std::move(*name)));
    return std::nullopt;
  }
  if (host == "brightness" && segments.empty()) {
    auto display = item("display");
    const auto value = item("value");
    // Unlike the word form, a link cannot carry an empty display name, and it has no form for a
    // step up or down.
    if (!display || !value) return std::nullopt;
    if (const auto level = integerWithin(*value, 0, 100)) return setBrightness(std::move(*display), *level);
    return std::nullopt;
  }
  if (host == "open" && segments.size() == 1) {
    if (const auto surface = surfaceFromRawValue(segments.front())) return open(*surface);
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> AppCommand::url() const {
  URLComponents link;
  link.scheme = std::string(urlScheme);
  if (const auto* open = as<Open>()) {
    link.host = "open";
    // After a host, a URL path must be empty or begin with a slash.
    link.path = "/" + std::string(rawValue(open->surface));
  } else if (const auto* brightness = as<SetBrightness>()) {
    link.host = "brightness";
    link.queryItems = {{"display", brightness->display}, {"value", decimal(brightness->level)}};
  } else if (const auto* apply = as<ApplyPreset>()) {
    link.host = "preset";
    link.path = "/apply";
    // Identifier and name go into different query items, so a name that spells a UUID is still a
    // name when the link is read, unlike in the command words.
    if (apply->preset.id()) link.queryItems = {{"id", apply->preset.id()->string()}};
    else link.queryItems = {{"name", *apply->preset.name()}};
  } else {
    return std::nullopt;
  }
  return link.string();
}

// Two commands are equal when they are the same case with equal payloads. The canonical words
// carry every payload field one to one (numbers in decimal, names as written), so comparing them
// word by word under canonical equivalence compares the payloads; only a preset's identifier and
// a name that reads like one print alike, which the preset check tells apart.
bool operator==(const AppCommand& a, const AppCommand& b) {
  // Equal indexes also guarantee that `b` holds an `ApplyPreset` whenever `a` does, so the pointer
  // dereferenced in the next line is not null.
  if (a.case_.index() != b.case_.index()) return false;
  if (const auto* preset = a.as<AppCommand::ApplyPreset>()) return preset->preset == b.as<AppCommand::ApplyPreset>()->preset;
  const auto left = a.arguments();
  const auto right = b.arguments();
  // Within one case only `SetResolution` varies in length: three words without a density, four
  // with one. The check also keeps the loop within `right`.
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (!unicode::canonicallyEqual(left[i], right[i])) return false;
  return true;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::AppCommand::PresetReference>::operator()(
    const tarnivox::AppCommand::PresetReference& reference) const noexcept {
  // The starting value differs by kind, which keeps an identifier apart from a name with the same
  // text. Names are hashed in canonical form because equal references must have equal hashes.
  std::size_t seed = reference.id() ? 1 : 2;
  if (const auto* id = reference.id()) tarnivox::hashCombineAll(seed, *id);
  else tarnivox::hashCombineAll(seed, tarnivox::unicode::canonicalForm(*reference.name()));
  return seed;
}

// Hashes what equality compares: the case, then the preset or each word's canonical form.
std::size_t std::hash<tarnivox::AppCommand>::operator()(const tarnivox::AppCommand& command) const noexcept {
  std::size_t seed = command.value().index();
  // Takes the same shortcut as `operator==`; hashing the words instead would give an identifier
  // and a name with the same text one hash.
  if (const auto* preset = command.as<tarnivox::AppCommand::ApplyPreset>()) {
    tarnivox::hashCombineAll(seed, preset->preset);
    return seed;
  }
  for (const auto& word : command.arguments()) tarnivox::hashCombineAll(seed, tarnivox::unicode::canonicalForm(word));
  return seed;
}
