// The texts the three programs show, read from the programs as built: every UTF-16 string (the
// Qt string literals) and every UTF-8 string with Russian letters or key symbols in them. On this
// desktop no text names the keys by another system's symbols or names that system's programs
// and features: keys are Super, Ctrl, Alt and Shift, the features have the names Linux desktops
// give them.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tarnivox {
namespace {

// A character that may stand in a Russian user text: printable ASCII, the Russian alphabet, the
// typography the texts use (no-break space, «», ·, ×, dashes, quotes, ellipsis, −, °), arrows and
// technical symbols (where the key symbols are), and line breaks.
bool isTextCharacter(char32_t c) {
  return c == '\n' || (c >= 0x20 && c < 0x7F) || c == 0xA0 || c == 0xAB || c == 0xBB || c == 0xB0 || c == 0xB7 ||
         c == 0xD7 || c == 0x401 || c == 0x451 || (c >= 0x410 && c < 0x450) || (c >= 0x2010 && c < 0x2027) ||
         c == 0x2212 || (c >= 0x2190 && c < 0x2200) || (c >= 0x2300 && c < 0x2400);
}

// Bytes that happen to read as text characters make short runs of odd letters; a text has a
// word: three Russian letters or four Latin ones in a row.
bool hasWord(const QString& run) {
  static const QRegularExpression word(QStringLiteral("[А-Яа-яЁё]{3}|[A-Za-z]{4}"));
  return word.match(run).hasMatch();
}

// Strings of at least `minimum` text characters, stored as UTF-16 (little-endian, on either byte
// parity).
std::set<QString> utf16Strings(const QByteArray& bytes, qsizetype minimum) {
  std::set<QString> found;
  for (qsizetype parity = 0; parity < 2; ++parity) {
    QString run;
    for (qsizetype i = parity; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8));
      if (isTextCharacter(unit)) {
        run.append(QChar(unit));
        continue;
      }
      if (run.size() >= minimum && hasWord(run)) found.insert(run);
      run.clear();
    }
  }
  return found;
}

// Strings of at least `minimum` text characters stored as UTF-8 that hold a Cyrillic letter or a
// symbol above U+2000: the English of the log is left out.
std::set<QString> utf8Strings(const QByteArray& bytes, qsizetype minimum) {
  std::set<QString> found;
  QString run;
  bool marked = false;
  const auto end = [&] {
    if (marked && run.size() >= minimum && hasWord(run)) found.insert(run);
    run.clear();
    marked = false;
  };
  for (qsizetype i = 0; i < bytes.size();) {
    const auto lead = std::uint8_t(bytes[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (int k = 1; k < length; ++k) {
      if (i + k >= bytes.size() || (std::uint8_t(bytes[i + k]) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = (c << 6) | (std::uint8_t(bytes[i + k]) & 0x3F);
    }
    if (length == 0 || !isTextCharacter(c)) {
      end();
      ++i;
      continue;
    }
    run.append(QString::fromUcs4(&c, 1));
    marked |= (c >= 0x400 && c < 0x530) || c >= 0x2000;
    i += length;
  }
  end();
  return found;
}

std::set<QString> userTexts(const char* path) {
  QFile file(QString::fromUtf8(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  const auto bytes = file.readAll();
  auto texts = utf16Strings(bytes, 4);
  texts.merge(utf8Strings(bytes, 4));
  return texts;
}

// Words of another system: its key symbols, and its programs and features by name, as one
// pattern (one pass over each text).
const QRegularExpression& foreignWords() {
  static const QRegularExpression words = [] {
    QStringList list;
    for (const char* pattern :
         {"⌘", "⌥", "⌃", "⇧", "⎋", "⌫", "⌦", "Night Shift", "True Tone", "\\biPad\\b", "\\bSidecar\\b", "Retina",
          "QuickTime", "Hammerspoon", "SketchyBar", "shortcuts://", "Spotlight", "\\bFinder\\b", "Mission Control",
          "AirPlay", "AppleScript", "macOS", "\\bApple\\b", "MacBook", "\\bDock\\b", "command not found",
          "Stream Deck", "[Сс]истемн\\w* настройк", "[Сс]трок\\w* меню", "меню-бар", "видеоповтор", "\\bФокус\\w*"})
      list.append(QString::fromUtf8(pattern));
    return QRegularExpression(list.join(QLatin1Char('|')), QRegularExpression::UseUnicodePropertiesOption);
  }();
  return words;
}

struct Program {
  const char* name;
  const char* path;
  // A text the program is known to hold, in each encoding its texts come in: read, it shows
  // that the scan reads this program's texts at all.
  std::vector<QString> known;
};

TEST(UserTexts, NameKeysAndFeaturesAsThisDesktopDoes) {
  const std::vector<Program> programs{
      {"Tarnivox",
       TARNIVOX_APP_PATH,
       {QStringLiteral("Открыть «Пульт»"), QStringLiteral("Виртуальные экраны в этом сеансе недоступны"),
        QStringLiteral("Super+Alt+D")}},
      {"tvx", TARNIVOX_TVX_PATH, {QStringLiteral("tvx: слишком длинный путь к сокету")}},
      {"TarnivoxWidgets", TARNIVOX_WIDGETS_PATH, {QStringLiteral("Виджеты Tarnivox")}},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.name);
    const auto texts = userTexts(program.path);
    for (const auto& known : program.known) {
      const bool read = std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(known); });
      EXPECT_TRUE(read) << "not found: " << known.toStdString();
    }
    for (const auto& text : texts) {
      const auto match = foreignWords().match(text);
      EXPECT_FALSE(match.hasMatch()) << match.captured().toStdString() << " in «" << text.toStdString() << "»";
    }
  }
}

// The scan itself, on bytes laid out as a program holds them.
TEST(UserTexts, TheScanReadsBothEncodingsAndLeavesTheLogsEnglishOut) {
  QByteArray bytes("\x01\x02", 2);
  const QString wide = QStringLiteral("Нажмите ⌥⌘D");
  bytes.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
  bytes.append("\0\0\x07", 3);  // odd parity from here on
  bytes.append("Hotkey not registered\0", 22);
  bytes.append(QStringLiteral("Добавьте ⌘").toUtf8()).append('\0');
  const auto wideTexts = utf16Strings(bytes, 4);
  const auto narrowTexts = utf8Strings(bytes, 4);
  EXPECT_TRUE(wideTexts.contains(wide));
  EXPECT_TRUE(narrowTexts.contains(QStringLiteral("Добавьте ⌘")));
  EXPECT_FALSE(narrowTexts.contains(QStringLiteral("Hotkey not registered")));
}

}  // namespace
}  // namespace tarnivox
