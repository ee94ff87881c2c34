// Every symbol name the views use is drawn from the table, never as the placeholder square.
#include "Shared/Style/Symbols.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "Shared/Style/Panel.hpp"
#include "Support/SourcePath.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

namespace fs = std::filesystem;

// Words the views write in the form of a symbol name for other purposes: menu item keys,
// object and property names.
const std::set<std::string> notSymbols{"default", "factory", "list", "lx", "main", "pult", "preset", "scale", "selected", "unchanged", "xcb"};

// The string literals in the form of a symbol name (lower-case words of letters and digits
// joined by dots) in the view sources, each with the first file that writes it.
std::map<std::string, std::string> literalsOfTheViews() {
  const fs::path root = testing::sourcePath(__FILE__).parent_path().parent_path().parent_path().parent_path();
  const std::regex literal(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re");
  std::map<std::string, std::string> found;
  for (const char* folder : {"Shared", "Features", "Screens"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      const std::string name = path.filename().string();
      // Models hold settings keys and the like, and the table itself is not a user of it.
      if (!entry.is_regular_file() || name.find("Model") != std::string::npos || name.starts_with("Symbols.")) continue;
      if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
      std::ifstream file(path);
      std::stringstream text;
      text << file.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
        found.emplace((*it)[1].str(), fs::relative(path, root).string());
    }
  }
  return found;
}

// The sources read are this build's own, whichever clone's folder the compiler cache left in
// __FILE__: a path from another folder comes back into this tree by its longest existing tail.
TEST(SourcePath, NamesFilesInTheRunningBuildsOwnTree) {
  const fs::path source = testing::sourceFolder(testing::buildFolder());
  ASSERT_FALSE(source.empty());
  EXPECT_TRUE(fs::exists(source / "tests" / "Shared" / "Style" / "SymbolsTests.cpp"));
  EXPECT_EQ(testing::sourcePath(__FILE__).parent_path(), source / "tests" / "Shared" / "Style");
  EXPECT_EQ(testing::sourcePath("/elsewhere/clone/tests/Shared/Style/SymbolsTests.cpp"),
            source / "tests" / "Shared" / "Style" / "SymbolsTests.cpp");
  EXPECT_EQ(testing::sourcePath((source / "Shared" / "Style" / "Symbols.cpp").c_str()),
            source / "Shared" / "Style" / "Symbols.cpp");
}

TEST(Symbols, EveryNameTheViewsUseIsInTheTable) {
  const auto literals = literalsOfTheViews();
  // The scan reads names however they are written: bare, in QStringLiteral, in a list.
  for (const char* written : {"chevron.up", "camera.filters", "display"}) EXPECT_TRUE(literals.contains(written)) << written;
  for (const auto& [name, file] : literals) {
    if (notSymbols.contains(name)) continue;
    EXPECT_TRUE(Symbols::has(name)) << "\"" << name << "\" (" << file
                                    << ") is not in the symbol table; a word that is no symbol goes in notSymbols";
  }
}

// The whole table in a row, for review.
class SymbolStrip : public QWidget {
 public:
  explicit SymbolStrip(std::vector<std::string> names) : names_(std::move(names)) {
    resize(int(names_.size()) * cell, cell);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (std::size_t i = 0; i < names_.size(); ++i)
      Symbols::paint(painter, names_[i], QPointF((double(i) + 0.5) * cell, cell / 2.0), 16, Panel::primary(palette()));
  }

 private:
  static constexpr int cell = 24;
  std::vector<std::string> names_;
};

QImage glyph(std::string_view name) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Symbols::paint(painter, name, QPointF(20, 20), 30, Qt::black);
  return image;
}

// Each one draws a glyph of its own (with ink), not the placeholder; the row is rendered for review.
TEST(Symbols, TheViewsSymbolsDrawGlyphs) {
  std::vector<std::string> names;
  for (const auto& [name, file] : literalsOfTheViews())
    if (!notSymbols.contains(name)) names.push_back(name);
  const QImage placeholder = glyph("no.such.symbol");
  const QImage blank = [] {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }();
  for (const auto& name : names) {
    const QImage drawn = glyph(name);
    EXPECT_NE(drawn, placeholder) << name;
    EXPECT_NE(drawn, blank) << name;
  }
  SymbolStrip strip(names);
  testing::renderViews(strip, "symbols");
}

}  // namespace
}  // namespace tarnivox
