#pragma once
// Text made safe to paste into a POSIX shell as one word. Inside single quotes nothing is
// expanded, and a single quote is written as '\'' (close, an escaped quote, open again), so no
// name can run anything: double quotes would leave $() and backticks live.

#include <string>
#include <string_view>

namespace tarnivox::ShellQuoting {

// `text` between single quotes, each ' in it written '\''.
std::string singleQuoted(std::string_view text);
// `text` as it stands when it is made only of [A-Za-z0-9@%_+=:,./-] (and is not empty);
// otherwise singleQuoted(text).
std::string word(std::string_view text);

}  // namespace tarnivox::ShellQuoting
