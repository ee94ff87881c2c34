#pragma once
// The application's command line: "--desk <file>" (or "--desk=<file>") names a desk file, and
// "--desk builtin" asks for the built-in simulated desk even where real displays can be reached;
// "--help" prints the options; an argument with the scheme "tarnivox:" is a link the application
// runs (or hands to the copy already running). One argument is one link; a link that holds a
// control character is no link of ours and is dropped (only counted). Qt's own options are taken
// out by QApplication beforehand.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnivox {

struct AppOptions {
  enum class Action { run, help, refuse };

  Action action = Action::run;
  std::optional<QString> deskFile;  // from the first "--desk"
  bool builtInDesk = false;         // the first "--desk" said "builtin"
  std::vector<std::string> links;   // in the order given
  std::size_t droppedLinks = 0;     // links left out for a control character
  QString error;                    // one line, for `refuse`

  // The options text that "--help" prints.
  static constexpr std::string_view usage =
      "Tarnivox — управление дисплеями\n"
      "\n"
      "Использование: Tarnivox [--desk <файл> | --desk builtin]\n"
      "\n"
      "  --desk <файл>  стол из файла JSON (docs/DESK.md) вместо встроенного; то же задаёт TARNIVOX_DESK\n"
      "  --desk builtin встроенный имитированный стол, даже когда настоящие экраны доступны\n"
      "  --help         показать эти параметры и выйти\n";

  // The word of "--desk builtin"; a desk file of that name is given as "./builtin".
  static constexpr const char* builtInDeskWord = "builtin";

  // Reads the arguments after the program name (the first element).
  static AppOptions parse(const QStringList& arguments);
  // The options that start a run like this one, links left out: "--desk" and its file (or
  // "builtin") when given.
  QStringList startOptions() const;

 private:
  void takeDesk(const QString& desk);
};

}  // namespace tarnivox
