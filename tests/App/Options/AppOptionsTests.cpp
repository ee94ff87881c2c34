/*
 * Checks how a command line is read into an AppOptions value and how the application behaves when
 * that value tells it not to run. Most tests hand AppOptions::parse a list that begins with the
 * program's name and compare the action, the desk, the links or the error text. Some also turn the
 * result back into arguments with startOptions(). The last two start the application as a child
 * process through runApplication() and compare its exit status and both output streams with exact
 * expectations.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "App/AppOptions.hpp"

namespace tarnivox {
namespace {

using Action = AppOptions::Action;

TEST(AppOptions, ReadsTheDeskFileInBothForms) {
  EXPECT_EQ(AppOptions::parse({"Tarnivox"}).action, Action::run);
  EXPECT_EQ(AppOptions::parse({"Tarnivox"}).deskFile, std::nullopt);
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--desk", "a.json"}).deskFile, QString("a.json"));
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--desk=b.json"}).deskFile, QString("b.json"));
  // The first desk given wins, whichever of the two forms either one uses.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--desk", "a.json", "--desk=b.json"}).deskFile, QString("a.json"));
  // A file whose name looks like an option is still the file.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--desk", "--help"}).deskFile, QString("--help"));
  // The word after "--desk" is taken as its value before it can be read as an option, so the
  // action stays `run` instead of becoming `help`.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--desk", "--help"}).action, Action::run);
}

// "--desk builtin" asks for the built-in desk: no file, and the first "--desk" still wins.
TEST(AppOptions, TheWordBuiltinAsksForTheBuiltInDesk) {
  struct Case {
    QStringList arguments;
    bool builtIn;
    std::optional<QString> file;
    QStringList startOptions;
  };
  // The word has to match exactly: "./builtin" and "Builtin" are file names. startOptions() writes
  // both forms as two arguments, so "--desk=builtin" comes back as "--desk", "builtin".
  const std::vector<Case> cases{
      {{"Tarnivox", "--desk", "builtin"}, true, std::nullopt, {"--desk", "builtin"}},
      {{"Tarnivox", "--desk=builtin"}, true, std::nullopt, {"--desk", "builtin"}},
      {{"Tarnivox", "--desk", "builtin", "--desk", "a.json"}, true, std::nullopt, {"--desk", "builtin"}},
      {{"Tarnivox", "--desk", "a.json", "--desk", "builtin"}, false, QString("a.json"), {"--desk", "a.json"}},
      {{"Tarnivox", "--desk", "./builtin"}, false, QString("./builtin"), {"--desk", "./builtin"}},
      {{"Tarnivox", "--desk", "Builtin"}, false, QString("Builtin"), {"--desk", "Builtin"}},
  };
  for (const auto& [arguments, builtIn, file, startOptions] : cases) {
    const auto options = AppOptions::parse(arguments);
    EXPECT_EQ(options.builtInDesk, builtIn) << arguments.join(' ').toStdString();
    EXPECT_EQ(options.deskFile, file) << arguments.join(' ').toStdString();
    EXPECT_EQ(options.startOptions(), startOptions) << arguments.join(' ').toStdString();
  }
}

TEST(AppOptions, TheStartOptionsCarryTheDeskFileAndNoLink) {
  EXPECT_EQ(AppOptions::parse({"Tarnivox"}).startOptions(), QStringList());
  // The file name is one list element, so its space needs no quoting, and the link given before it
  // is left out.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "tarnivox://open/desk", "--desk=my desk.json"}).startOptions(),
            (QStringList{"--desk", "my desk.json"}));
}

TEST(AppOptions, KeepsLinksInTheirOrderBesideTheDeskFile) {
  const auto options =
      AppOptions::parse({"Tarnivox", "tarnivox://open/desk", "--desk", "a.json", "TARNIVOX://preset/Night"});
  EXPECT_EQ(options.action, Action::run);
  EXPECT_EQ(options.deskFile, QString("a.json"));
  EXPECT_EQ(options.links, (std::vector<std::string>{"tarnivox://open/desk", "TARNIVOX://preset/Night"}));
  // Another scheme is no link of ours.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "https://example.org"}).action, Action::refuse);
}

// One argument is one link. A link holding a control character would be run as two links, or
// rewrite the log's line: it is dropped, and the other links stay in their order.
TEST(AppOptions, ALinkArgumentHoldingAControlCharacterIsDropped) {
  // U+0085 is added as a QChar because a lone 0x85 byte inside the literal would not be valid
  // UTF-8 and would not decode to that character.
  for (const QString& bad : {QString("tarnivox://open/desk\ntarnivox://preset/Чужой"), QString("tarnivox://open/desk\r"),
                             QString("tarnivox://open/\x1b[2Jpult"), QString("tarnivox://open/desk\x7f"),
                             QString("tarnivox://preset/a") + QChar(0x85) + "b", QString("tarnivox://preset/a\tb")}) {
    const auto options = AppOptions::parse({"Tarnivox", "tarnivox://open/pult", bad, "tarnivox://open/desk"});
    EXPECT_EQ(options.action, Action::run);
    EXPECT_EQ(options.links, (std::vector<std::string>{"tarnivox://open/pult", "tarnivox://open/desk"}))
        << bad.toStdString();
    // A dropped link does not refuse the command line; it is only counted, so the action above is
    // still `run`.
    EXPECT_EQ(options.droppedLinks, 1u);
  }
  // Letters beyond ASCII are no control characters. In UTF-8 the word holds the bytes 0x92, 0x87
  // and 0x80, so a test made byte by byte for 0x80 to 0x9F would drop this link; the check has to
  // look at characters.
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "tarnivox://preset/Вечер"}).droppedLinks, 0u);
}

TEST(AppOptions, HelpAndRefusals) {
  EXPECT_EQ(AppOptions::parse({"Tarnivox", "--help"}).action, Action::help);
  struct Case {
    QStringList arguments;
    QString error;
  };
  // "--help" counts only when it stands alone: with "desk.json" after it the line is refused, and
  // the error names the extra argument. "--desk" as the last argument has an error of its own,
  // since its value is missing.
  for (const auto& c : std::vector<Case>{
           {{"Tarnivox", "--verbose"}, "Tarnivox: неизвестный параметр «--verbose»; параметры: Tarnivox --help"},
           {{"Tarnivox", "--help", "desk.json"}, "Tarnivox: неизвестный параметр «desk.json»; параметры: Tarnivox --help"},
           {{"Tarnivox", "-h"}, "Tarnivox: неизвестный параметр «-h»; параметры: Tarnivox --help"},
           {{"Tarnivox", "--desk"}, "Tarnivox: после --desk нужен файл; параметры: Tarnivox --help"},
       }) {
    const auto options = AppOptions::parse(c.arguments);
    EXPECT_EQ(options.action, Action::refuse) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(options.error, c.error);
  }
}

// The application itself: the options text on standard output and status 0, or one line on
// standard error and status 2, without starting.
struct Outcome {
  // Stays -1 for a process that crashed, which can equal neither of the statuses 0 and 2 expected
  // below.
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Outcome runApplication(const QStringList& arguments) {
  // A runtime folder of its own keeps Qt from warning about a missing one on standard error.
  const QTemporaryDir runtime;
  // Starts from the caller's environment, so that whatever else the application needs from it,
  // such as library paths, is still there.
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", runtime.path());
  // Lets the application start on a machine that has no display server.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TARNIVOX_APP_PATH), arguments);
  // Also false when the program could not be started at all, so a wrong path fails here and not
  // only in the comparisons of the output.
  EXPECT_TRUE(process.waitForFinished(60'000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
          process.readAllStandardError()};
}

TEST(AppOptions, TheApplicationPrintsItsOptions) {
  const auto outcome = runApplication({"--help"});
  EXPECT_EQ(outcome.status, 0);
  // The whole text is compared, blank lines and alignment included, so a new or reworded option
  // has to be changed here too.
  EXPECT_EQ(outcome.out.toStdString(),
            "Tarnivox — управление дисплеями\n"
            "\n"
            "Использование: Tarnivox [--desk <файл> | --desk builtin]\n"
            "\n"
            "  --desk <файл>  стол из файла JSON (docs/DESK.md) вместо встроенного; то же задаёт TARNIVOX_DESK\n"
            "  --desk builtin встроенный имитированный стол, даже когда настоящие экраны доступны\n"
            "  --help         показать эти параметры и выйти\n");
}

TEST(AppOptions, TheApplicationRefusesAnUnknownOption) {
  const auto outcome = runApplication({"--frobnicate"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.out.isEmpty());
  EXPECT_EQ(outcome.err.toStdString(), "Tarnivox: неизвестный параметр «--frobnicate»; параметры: Tarnivox --help\n");
}

}  // namespace
}  // namespace tarnivox
