/*
 * Checks a login item that is kept as a desktop entry file in an autostart folder. Most tests
 * build an item on a path inside a temporary folder, change it or write the file by hand, then
 * compare the item's status with what is on disk. The Exec line is judged by decoding it back into
 * arguments instead of comparing its text, so the tests fix what a session would run and not one
 * way of quoting it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "Support/FileContents.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

using testing::readFile;
using testing::writeFile;

// The Exec line's arguments as a desktop session reads them: first the escapes of a string value,
// then the quoting of arguments, then the doubled percent signs.
std::vector<std::string> execArguments(const std::string& entry) {
  // The leading newline makes the match begin at a line, so a key that merely ends in "Exec" is
  // not taken for it.
  const auto start = entry.find("\nExec=");
  if (start == std::string::npos) return {};
  const auto end = entry.find('\n', start + 1);
  // "\nExec=" is six characters long, hence the offset. If no newline follows, end is npos and
  // substr cuts the huge count down to the rest of the text.
  const std::string raw = entry.substr(start + 6, end - start - 6);
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      value += raw[i];
      continue;
    }
    // Any other escaped character stands for itself, so four backslashes in the file become two
    // here, and the quoting pass below turns those into one.
    const char next = raw[++i];
    value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 's' ? ' ' : next;
  }
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  // Tells an empty quoted argument from no argument: "" sets it and is kept, while a run of
  // several spaces adds nothing.
  bool any = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash escapes only inside quotes here; outside them it is an ordinary character.
    if (quoted && c == '\\' && i + 1 < value.size()) {
      current += value[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
      current += '%';
      ++i;
      any = true;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

class XDGAutostartLoginItemTest : public ::testing::Test {
 protected:
  // The folders above the entry do not exist at first, so registerItem() has to create them.
  QString entry() const { return dir.path("config/autostart/io.tarnivox.Tarnivox.desktop"); }
  testing::TempDir dir;
};

TEST_F(XDGAutostartLoginItemTest, OnWritesTheEntryAndOffRemovesIt) {
  XDGAutostartLoginItem item(entry(), "/opt/tarnivox/Tarnivox", nullptr);
  EXPECT_EQ(item.status(), LoginItemStatus::off);
  item.registerItem();
  EXPECT_EQ(item.status(), LoginItemStatus::on);
  const auto text = readFile(entry());
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\nName=Tarnivox\n")) << text;
  EXPECT_EQ(execArguments(text), std::vector<std::string>{"/opt/tarnivox/Tarnivox"});
  item.unregisterItem();
  EXPECT_EQ(item.status(), LoginItemStatus::off);
  EXPECT_FALSE(QFile::exists(entry()));
  item.unregisterItem();  // nothing there: nothing to do
}

TEST_F(XDGAutostartLoginItemTest, TheProgramStaysOneArgumentWhateverItsPathHolds) {
  for (const std::string program : {"/home/a user/Tarnivox", R"(/opt/"quoted" it's/Tarnivox)", R"(/opt/back\slash/T)",
                                    "/opt/$HOME/`id`/T", "/opt/100%/%f/T", "/opt/tab\there/new\nline/T",
                                    "/opt/; rm -rf ~ #/T"}) {
    SCOPED_TRACE(program);
    XDGAutostartLoginItem item(entry(), QString::fromStdString(program), nullptr);
    item.registerItem();
    EXPECT_EQ(execArguments(readFile(entry())), std::vector<std::string>{program});
    const auto text = readFile(entry());
    // A newline in the path must be stored as an escape. Written raw, it would raise the count to
    // 6 and let the rest of the path start a line of its own in the entry.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;  // no line of the path's own
  }
}

TEST_F(XDGAutostartLoginItemTest, AnEntryThatIsHiddenOrNoFileReadsAsOff) {
  ASSERT_TRUE(QDir().mkpath(dir.path("config/autostart")));
  XDGAutostartLoginItem item(entry(), "/opt/T", nullptr);
  struct Case {
    const char* what;
    std::string text;
    LoginItemStatus expected;
  };
  // An entry is off when Hidden is true in the [Desktop Entry] group itself, even with spaces
  // around the equals sign and CRLF line ends. A longer key or another group does not count, and a
  // missing Exec does not turn it off.
  const std::vector<Case> cases{
      {"hidden", "[Desktop Entry]\nType=Application\nExec=/opt/T\nHidden=true\n", LoginItemStatus::off},
      {"hidden, spaced", "[Desktop Entry]\r\nHidden = true\r\n", LoginItemStatus::off},
      {"hidden is false", "[Desktop Entry]\nHidden=false\n", LoginItemStatus::on},
      {"hidden in another group", "[Desktop Entry]\nExec=/opt/T\n[Desktop Action x]\nHidden=true\n",
       LoginItemStatus::on},
      {"a key that only begins so", "[Desktop Entry]\nHiddenFrom=true\n", LoginItemStatus::on},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(entry(), c.text);
    EXPECT_EQ(item.status(), c.expected);
  }
  // The file has to go first, since mkpath cannot create a folder where a file of that name
  // stands.
  QFile::remove(entry());
  ASSERT_TRUE(QDir().mkpath(entry()));  // a folder of the entry's name
  EXPECT_EQ(item.status(), LoginItemStatus::off);
}

TEST_F(XDGAutostartLoginItemTest, AFolderThatCannotBeWrittenFailsTheChange) {
  ASSERT_TRUE(QDir().mkpath(dir.path("config")));
  // A plain file in the folder's place makes creating the entry fail for every user, root
  // included, which permission bits would not do.
  writeFile(dir.path("config/autostart"), "a file where the folder should be");
  XDGAutostartLoginItem item(entry(), "/opt/T", nullptr);
  EXPECT_THROW(item.registerItem(), std::runtime_error);
  EXPECT_EQ(item.status(), LoginItemStatus::off);
}

TEST_F(XDGAutostartLoginItemTest, TheSettingsAreTheAutostartFolderThroughTheOpener) {
  std::vector<QUrl> opened;
  XDGAutostartLoginItem item(entry(), "/opt/T", [&](const QUrl& url) { opened.push_back(url); });
  item.openSystemSettings();
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(dir.path("config/autostart"))});
  XDGAutostartLoginItem(entry(), "/opt/T", nullptr).openSystemSettings();  // no opener yet: nothing
}

}  // namespace
}  // namespace tarnivox
