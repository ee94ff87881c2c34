// The console's typed lines, kept apart from the rest of the wire format because they need the
// Unicode library, which `tvx` does without.
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

// The quote that closes `opening`, when it opens one.
std::optional<std::string_view> closingQuote(std::string_view opening) {
  if (opening == "\"") return "\"";
  if (opening == "'") return "'";
  if (opening == "\u201C") return "\u201D";
  if (opening == "\u00AB") return "\u00BB";
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ControlProtocol::arguments(std::string_view line) {
  std::vector<std::string> words;
  std::optional<std::string> word;           // the word being read, possibly empty
  std::optional<std::string_view> closing;   // the quote that ends the open quote
  for (const auto character : unicode::characters(line)) {
    if (closing) {
      if (character == *closing) closing.reset();
      else word->append(character);
    } else if (const auto close = closingQuote(character)) {
      closing = close;
      if (!word) word.emplace();  // "" is an empty word
    } else if (unicode::isWhiteSpace(character)) {
      if (word) words.push_back(std::move(*word));
      word.reset();
    } else {
      if (!word) word.emplace();
      word->append(character);
    }
  }
  if (word) words.push_back(std::move(*word));
  if (!words.empty() && unicode::lowercased(words.front()) == "tvx") words.erase(words.begin());
  return words;
}

}  // namespace tarnivox
