// Command words arrive from `tvx` arguments, console lines and stored hotkey bindings: any words
// must read or be refused without a crash, and what reads must print back to itself (and, when
// it has a link, read back from its link too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Common/UnicodeText.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  // Words are separated by zero bytes.
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) words.emplace_back();
    else words.back().push_back(static_cast<char>(data[i]));
  }
  if (size == 0) words.clear();
  const auto command = AppCommand::parse(words);
  if (!command) return 0;
  if (AppCommand::parse(command->arguments()) != command) std::abort();

  bool linkable = true;  // a link cannot carry an empty value or bytes that are not UTF-8
  for (const auto& word : command->arguments()) linkable = linkable && !word.empty() && unicode::isValidUTF8(word);
  if (const auto link = command->url(); link && linkable) {
    if (AppCommand::parse(std::string_view(*link)) != command) std::abort();
  }
  return 0;
}
