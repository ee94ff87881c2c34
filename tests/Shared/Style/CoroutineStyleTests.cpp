// GCC 12 destroys a closure that is created inside a co_await expression twice: a lambda that
// captures a string, a shared pointer or a std::function frees it twice once the awaited call
// returns. Clang builds the same code correctly, so the sanitizer build cannot catch it; this
// scan keeps such expressions out of the tree. A lambda handed to an awaited call is named first.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Support/SourcePath.hpp"

namespace tarnivox {
namespace {

namespace fs = std::filesystem;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether `expression` (the text of one co_await expression) creates a lambda: a capture list
// followed by a parameter list, a body, `mutable` or a trailing return type.
bool createsLambda(std::string_view expression) {
  for (std::size_t open = expression.find('['); open != std::string_view::npos; open = expression.find('[', open + 1)) {
    const std::size_t close = expression.find_first_of("[]", open + 1);
    if (close == std::string_view::npos || expression[close] != ']') continue;
    std::size_t next = close + 1;
    while (next < expression.size() && isSpace(expression[next])) ++next;
    const std::string_view rest = expression.substr(next);
    if (rest.starts_with('(') || rest.starts_with('{') || rest.starts_with("mutable") || rest.starts_with("->"))
      return true;
  }
  return false;
}

// The line numbers of the co_await expressions in `source` that create a lambda. An expression
// runs from the keyword to the semicolon that ends it, or to the bracket that closes around it.
std::vector<int> lambdasInAwaits(std::string_view source) {
  std::vector<int> lines;
  constexpr std::string_view keyword = "co_await";
  for (std::size_t at = source.find(keyword); at != std::string_view::npos; at = source.find(keyword, at + 1)) {
    const std::size_t begin = at + keyword.size();
    if (begin < source.size() && !isSpace(source[begin]) && source[begin] != '(') continue;
    int depth = 0;
    std::size_t end = begin;
    for (; end < source.size(); ++end) {
      const char c = source[end];
      if (c == '(' || c == '[' || c == '{') ++depth;
      else if (c == ')' || c == ']' || c == '}') {
        if (--depth < 0) break;
      } else if (c == ';' && depth == 0) break;
    }
    // A comment that shows the pattern is not code.
    const std::size_t lineStart = source.rfind('\n', at) + 1;
    if (source.substr(lineStart, at - lineStart).find("//") != std::string_view::npos) continue;
    if (createsLambda(source.substr(begin, end - begin)))
      lines.push_back(static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1);
  }
  return lines;
}

TEST(CoroutineStyle, TheScanFindsALambdaCreatedInAnAwaitedCall) {
  struct Case {
    const char* source;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"co_await queue.enqueue([this, event] { return run(event); });", {1}},
      {"x = co_await inBackground<T>(runner,\n  [items = std::move(items)]() -> T {\n return {};\n });", {1}},
      {"co_await open(w, [](Window& w) mutable { w.show(); });", {1}},
      {"a();\nco_return co_await serially<int>(display,\n  [&] { return 1; });", {2}},
      {"auto job = [this] { return run(); };\nco_await queue.enqueue(job);", {}},
      {"co_await clock.sleep(delays[index]);", {}},
      {"const auto v = co_await read(codes[0], display);\nauto f = [x] {};", {}},
      {"//   co_await executor.run(display, [&] { status = 1; });", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(lambdasInAwaits(c.source), c.lines) << c.source;
}

TEST(CoroutineStyle, NoAwaitedCallCreatesALambda) {
  const fs::path root = testing::sourcePath(__FILE__).parent_path().parent_path().parent_path().parent_path();
  int files = 0;
  for (const char* folder : {"Entities", "System", "Shared", "Platform", "Linux", "Features", "Screens", "Widgets", "App",
                             "CLI", "WidgetExtension", "tests", "benchmarks"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".hpp")) continue;
      // This file's own cases show the pattern on purpose.
      if (path.filename() == "CoroutineStyleTests.cpp") continue;
      std::ifstream file(path);
      std::stringstream text;
      text << file.rdbuf();
      ++files;
      for (const int line : lambdasInAwaits(text.str()))
        ADD_FAILURE() << fs::relative(path, root).string() << ":" << line
                      << ": a lambda created inside a co_await expression; name it before the co_await";
    }
  }
  EXPECT_GT(files, 100) << "the scan read no sources under " << root;
}

}  // namespace
}  // namespace tarnivox
