/*
 * Names keys and writes hotkey combinations as text, using three constant tables that pair a key
 * code with a name. The table name is the form that can be turned back into a code; the label
 * shown to the user is derived from it in a second step, which swaps some symbols for words. The
 * tables share no code and no name, so the order in which they are searched does not change the
 * result.
 */
#include "Entities/Hotkey/KeyCombo.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace tarnivox {

namespace {
using KeyNames = std::pair<std::uint32_t, std::string_view>;

// Being listed here also lets a key serve as a hotkey without modifiers, see isAcceptable. The
// array size must equal the number of rows: a larger one would add rows with code 0 and no name,
// and code 0, the A key, would then pass as a function key.
constexpr std::array<KeyNames, 20> kFunctionKeys{{{122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"},
                                                  {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"},
                                                  {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},
                                                  {113, "F15"}, {106, "F16"}, {64, "F17"}, {79, "F18"},
                                                  {80, "F19"}, {90, "F20"}}};

// keyLabel matches these names against kKeyLabels, so a symbol changed here must change there too.
// The four arrows have no entry there and are shown as they are.
constexpr std::array<KeyNames, 14> kSpecialKeys{{{36, "↩"}, {48, "⇥"}, {49, "Space"}, {51, "⌫"}, {53, "⎋"},
                                                 {117, "⌦"}, {115, "↖"}, {119, "↘"}, {116, "⇞"}, {121, "⇟"},
                                                 {123, "←"}, {124, "→"}, {125, "↓"}, {126, "↑"}}};

constexpr std::array<KeyNames, 47> kCharacterKeys{
    {{0, "A"},  {1, "S"},  {2, "D"},  {3, "F"},  {4, "H"},  {5, "G"},  {6, "Z"},  {7, "X"},  {8, "C"},  {9, "V"},
     {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"},
     {21, "4"}, {22, "6"}, {23, "5"}, {24, "="}, {25, "9"}, {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"},
     {31, "O"}, {32, "U"}, {33, "["}, {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"},
     {42, "\\"}, {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {50, "`"}}};

// How Linux desktops label the keys that have a symbol in the tables above.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kKeyLabels{{{"↩", "Enter"},
                                                                                  {"⇥", "Tab"},
                                                                                  {"Space", "Пробел"},
                                                                                  {"⌫", "Backspace"},
                                                                                  {"⎋", "Esc"},
                                                                                  {"⌦", "Delete"},
                                                                                  {"↖", "Home"},
                                                                                  {"↘", "End"},
                                                                                  {"⇞", "Page Up"},
                                                                                  {"⇟", "Page Down"}}};

template <std::size_t N>
const std::string_view* lookUp(const std::array<KeyNames, N>& table, std::uint32_t code) {
  // The binding refers to the row itself, so the returned pointer leads into the constant table
  // and outlives the call. Binding by value would leave it pointing at a local copy.
  for (const auto& [candidate, name] : table)
    if (candidate == code) return &name;
  return nullptr;
}
}  // namespace

// The mask is 0x100 | 0x800 = 0x900, and code 2 is "D" in the character table.
const KeyCombo KeyCombo::controlPanel{2, KeyCombo::command | KeyCombo::option};

bool KeyCombo::isAcceptable() const {
  // Shift alone does not count: Shift+D (mask 0x200, code 2) is refused, while Shift+F5 passes
  // through the table below.
  if (modifiers_ & (command | option | control)) return true;
  return lookUp(kFunctionKeys, keyCode_) != nullptr;
}

std::string KeyCombo::keyName() const {
  if (const auto* name = lookUp(kFunctionKeys, keyCode_)) return std::string(*name);
  if (const auto* name = lookUp(kSpecialKeys, keyCode_)) return std::string(*name);
  if (const auto* name = lookUp(kCharacterKeys, keyCode_)) return std::string(*name);
  // A code in no table, such as 200, gives "#200". keyCodeNamed does not parse this form, so it
  // cannot be turned back into a code.
  return "#" + std::to_string(keyCode_);
}

// The match is exact and works on table names, not labels: "⎋" gives 53, while "Esc" and "d" give
// nothing.
std::optional<std::uint32_t> KeyCombo::keyCodeNamed(std::string_view name) {
  for (const auto& [code, candidate] : kFunctionKeys)
    if (candidate == name) return code;
  for (const auto& [code, candidate] : kSpecialKeys)
    if (candidate == name) return code;
  for (const auto& [code, candidate] : kCharacterKeys)
    if (candidate == name) return code;
  return std::nullopt;
}

std::string KeyCombo::keyLabel() const {
  const auto name = keyName();
  for (const auto& [symbol, label] : kKeyLabels)
    if (symbol == name) return std::string(label);
  return name;
}

std::string KeyCombo::label() const {
  std::string out;
  // Bits outside the four modifiers, which fromJson can let in, leave no trace in the text.
  if (modifiers_ & command) out += "Super+";
  if (modifiers_ & control) out += "Ctrl+";
  if (modifiers_ & option) out += "Alt+";
  if (modifiers_ & shift) out += "Shift+";
  return out + keyLabel();
}

KeyCombo KeyCombo::fromJson(const Json& value) {
  json::requireObject(value, "KeyCombo");
  // The Stored tag selects the constructor that does not mask. A stored mask of 0x10900 therefore
  // stays as it is and compares unequal to the same keys with 0x900, although both have the same
  // label.
  return KeyCombo(Stored{}, json::required<std::uint32_t>(value, "keyCode"),
                  json::required<std::uint32_t>(value, "modifiers"));
}

}  // namespace tarnivox
