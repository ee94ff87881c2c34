// The integrations page over the composed application: links built from presets and displays,
// run and copied; the examples of `tvx` (safe to paste into a shell) and of the HTTP interface
// (the token masked where it shows); and the rows of both channels.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <fstream>

#include <nlohmann/json.hpp>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "../PagesDesk.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Screens/MainWindow/Integrations/CommandLineRows.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"
#include "Screens/MainWindow/Integrations/HTTPInterfaceRows.hpp"
#include "Screens/MainWindow/Integrations/IntegrationsPage.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// These tests work at two levels. Some call IntegrationsContent with the window's sources and
// compare the strings it builds; others click the page's controls and read the result back from
// the models, the clipboard or a recording opener. Each test calls start() before it uses the
// application, and changes that arrive through the event loop are awaited with settle(). The
// numbers are the ids by which the desk's three displays are addressed here.
constexpr DisplayID builtIn = 1;
constexpr DisplayID dell = 2;
constexpr DisplayID office = 3;

// Stands in for the system's opener: nothing is launched, and the addresses are kept in call order
// for the test to compare.
class RecordingOpener : public URLOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  bool canOpen(const std::string& url) const override {
    asked.push_back(url);
    return handles;
  }
  std::vector<std::string> opened;
  // Mutable because canOpen() is const in the interface yet has to record each question.
  mutable std::vector<std::string> asked;
  bool handles = true;  // whether some program here takes every address
};

class IntegrationsPageTest : public testing::PagesDesk {
 protected:
  // The experimental switch is set here, before the test body calls start(), so the application
  // comes up with it on.
  void SetUp() override {
    PagesDesk::SetUp();
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  }
  IntegrationsPage& page() {
    auto* page = open<IntegrationsPage>(MainSection::links);
    EXPECT_NE(page, nullptr);
    return *page;
  }
  // Needs a started application. `leftOut` returns true for a display that must not be offered;
  // without it all displays of the desk are.
  MainWindowSources sources(std::function<bool(DisplayID)> leftOut = nullptr) {
    return {app->displayList(), app->brightness(), model<ArrangementModel>(), app->presets(), &app->hiDPI(),
            std::move(leftOut)};
  }
  // The built-in desk without the built-in panel: the monitor is the first display.
  void unplugThePanel() {
    // Edits the desk's own JSON instead of keeping a second one: the first entry is the panel, and
    // erasing it moves the DELL to the front.
    auto text = nlohmann::json::parse(DeskFile::builtInText());
    auto& displays = text["displays"];
    displays.erase(displays.begin());
    desk.followFile(DeskFile::parse(text.dump(), dir.path("desk").toStdString()));
    // The application learns of the new desk through the event loop, so callers may rely on the
    // list only after this wait.
    ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 2; }));
  }
  static const CopyRow* rowTitled(const CopyRowGroup& group, const QString& title) {
    for (auto* row : group.rows())
      if (row->title()->text() == title) return row;
    return nullptr;
  }
  // Texts come in row order, so comparing the result also checks the order of the links.
  static std::vector<QString> shown(const CopyRowGroup& group) {
    std::vector<QString> texts;
    for (auto* row : group.rows()) texts.push_back(row->text()->fullText());
    return texts;
  }
  // The arguments a shell makes of `words`, one per line.
  static QString shellArguments(const std::string& words) {
    // `set --` turns the words into the shell's positional parameters, and printf repeats its
    // format for each of them: 'a b' c prints "a b" and "c" on two lines. The quoted "$@" keeps
    // spaces inside an argument. QProcess starts sh directly, so the words are parsed by one shell
    // only.
    QProcess shell;
    shell.start("/bin/sh", {"-c", QString::fromStdString("set -- " + words + "; printf '%s\\n' \"$@\"")});
    EXPECT_TRUE(shell.waitForFinished(30000));
    return QString::fromUtf8(shell.readAllStandardOutput());
  }
  // Selecting everything first makes the typed text replace the old port, and Return commits it.
  void typePort(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
  }
};

TEST_F(IntegrationsPageTest, ExamplesQuoteNamesForTheShellAndMaskTheToken) {
  // The name has a space, double quotes and a command substitution, each of which a shell would
  // act on if the name were not in single quotes.
  JSONPresetStore(dir.path("support/Tarnivox/presets.json"))
      .save({Preset{*Uuid::parse("00000000-0000-0000-0000-000000000001"), "Work \"A\" $(x)", {}}}, {});
  start();
  // The examples take the first display, which is now the DELL; its name has a space and must be
  // quoted too.
  unplugThePanel();
  const auto examples = IntegrationsContent::commandLineExamples(sources());
  ASSERT_EQ(examples.size(), 6u);
  EXPECT_EQ(examples[1].shown, "tvx preset 'Work \"A\" $(x)'");
  EXPECT_EQ(examples[1].copied, examples[1].shown);
  // Pasted into a shell, the name is one argument and nothing in it runs.
  EXPECT_EQ(shellArguments(examples[1].copied.substr(std::string("tvx preset ").size())), "Work \"A\" $(x)\n");
  EXPECT_EQ(examples[2].shown, "tvx brightness 'DELL U2720Q' 70");
  EXPECT_EQ(examples[3].shown, "tvx input 'DELL U2720Q' hdmi1");
  EXPECT_EQ(examples[0].shown, "tvx list");
  EXPECT_EQ(examples[5].shown, "tvx help");

  auto& http = model<HTTPInterfaceModel>();
  http.setEnabled(true);
  const auto token = http.token();
  ASSERT_EQ(token.size(), 64u);
  // Each example carries two strings: the shown one with eight bullets, and the copied one with
  // the real token, which works when pasted.
  const auto requests = IntegrationsContent::httpExamples(sources(), http.port(), token);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].shown, "curl -H 'Authorization: Bearer ••••••••' 'http://127.0.0.1:55780/list'");
  EXPECT_EQ(requests[0].copied, "curl -H 'Authorization: Bearer " + token + "' 'http://127.0.0.1:55780/list'");
  // In the address the space becomes %20 and the quotes %22, while $(x) stays as it is; the single
  // quotes around the whole address keep the shell from running it.
  EXPECT_EQ(requests[1].shown,
            "curl -H 'Authorization: Bearer ••••••••' 'http://127.0.0.1:55780/preset/apply?name=Work%20%22A%22%20$(x)'");
  EXPECT_EQ(requests[2].shown,
            "curl -H 'Authorization: Bearer ••••••••' 'http://127.0.0.1:55780/brightness?display=DELL%20U2720Q&value=70'");
  // This one is a plain address without curl, so the token travels in the query and not in a
  // header.
  EXPECT_EQ(requests[3].shown, "http://127.0.0.1:55780/open/pult?token=••••••••");
  EXPECT_EQ(requests[3].copied, "http://127.0.0.1:55780/open/pult?token=" + token);

  // No preset and no display: the placeholders.
  app->presets().deletePreset(app->presets().presets().front().id);
  // The only preset is gone and the filter leaves out every display, so no real name remains for
  // the examples.
  const auto none = sources([](DisplayID) { return true; });
  const auto fallback = IntegrationsContent::commandLineExamples(none);
  EXPECT_EQ(fallback[1].shown, "tvx preset Работа");
  EXPECT_EQ(fallback[2].shown, "tvx brightness \"LG\" 70");
  EXPECT_EQ(IntegrationsContent::httpExamples(none, 55780, token)[2].shown,
            "curl -H 'Authorization: Bearer ••••••••' 'http://127.0.0.1:55780/brightness?display=LG&value=70'");
}

TEST_F(IntegrationsPageTest, DisplaysOfTheSameNameIgnoringCaseAreNamedByKey) {
  start();
  // "Dell" and "DELL" differ only in case and would be ambiguous in a command, so both displays
  // are referred to by key. "DELL U2720Q" is a different name and stays.
  app->displayList().rename(office, "Dell");
  app->displayList().rename(builtIn, "DELL");
  ASSERT_TRUE(settle([&] { return app->displayList().displays()[0].name() == "DELL"; }));
  EXPECT_EQ(IntegrationsContent::displayReferences(sources()),
            (std::vector<std::string>{"1552-41010-0", "DELL U2720Q", "7789-23305-16843009"}));
  // A display the studio made is no destination.
  EXPECT_EQ(IntegrationsContent::displayReferences(sources([](DisplayID id) { return id == office; })),
            (std::vector<std::string>{"DELL", "DELL U2720Q"}));
}

TEST_F(IntegrationsPageTest, ALinkRowShowsItsLinkReadableCopiesItEncodedAndRunsIt) {
  start();
  auto& page = this->page();
  EXPECT_TRUE(page.noPresetsCaption()->isVisibleTo(&page));
  EXPECT_FALSE(page.presetLinks()->isVisibleTo(&page));
  const auto* row = rowTitled(*page.brightnessLinks(), "DELL U2720Q: 50 %");
  ASSERT_NE(row, nullptr);
  // The row shows the space as it is, while the copied link has %20 in its place.
  EXPECT_EQ(row->text()->fullText(), "tarnivox://brightness?display=DELL U2720Q&value=50");
  row->copyButton()->click();
  EXPECT_EQ(clipboard(), "tarnivox://brightness?display=DELL%20U2720Q&value=50");
  EXPECT_EQ(shown(*page.openLinks()),
            (std::vector<QString>{"tarnivox://open/pult", "tarnivox://open/desk", "tarnivox://open/rules",
                                  "tarnivox://open/virtual", "tarnivox://open/studio"}));
  for (auto* example : page.commandLineExamples()->rows()) EXPECT_EQ(example->runButton(), nullptr);

  ASSERT_NE(row->runButton(), nullptr);
  ASSERT_NE(app->brightness().level(dell), std::nullopt);
  // The level must not be at 0.5 already, or the wait after the click would prove nothing.
  EXPECT_NE(app->brightness().level(dell)->value(), 0.5f);
  row->runButton()->click();
  // value=50 in the link is a percentage and the model's level is a fraction, so 0.5 is expected,
  // within half a percent. A level that is absent counts as not there yet.
  EXPECT_TRUE(settle([&] {
    const auto level = app->brightness().level(dell);
    return level && std::abs(level->value() - 0.5f) < 0.005f;
  }));

  // A preset gets its link row at once.
  app->presets().saveCurrent("Кино");
  ASSERT_EQ(page.presetLinks()->rows().size(), 1u);
  EXPECT_EQ(page.presetLinks()->rows()[0]->text()->fullText(), "tarnivox://preset/apply?name=Кино");
  EXPECT_FALSE(page.noPresetsCaption()->isVisibleTo(&page));
}

TEST_F(IntegrationsPageTest, TheChannelRowsInstallTheToolAndKeepOnlyPortsInRange) {
  start();
  auto& page = this->page();
  auto& rows = *page.commandLineRows();
  // The test relies on the starting state: the command line channel is on and HTTP is off. The
  // steps below build on each other, so their order matters.
  ASSERT_TRUE(app->commandLine().isEnabled());
  EXPECT_TRUE(rows.installRow()->isVisibleTo(&page));
  EXPECT_EQ(rows.installButton()->text(), "Установить команду tvx");
  EXPECT_FALSE(rows.installedLabel()->isVisibleTo(&page));
  {
    // ~/.local/bin is not in this PATH: the install succeeds, but the label has to say that the
    // shell won't find the command.
    testing::ScopedEnvironment path("PATH", std::string("/usr/bin:/bin"));
    rows.installButton()->click();
  }
  EXPECT_EQ(rows.installButton()->text(), "Установить заново");
  EXPECT_TRUE(rows.installedLabel()->isVisibleTo(&page));
  EXPECT_EQ(rows.installedLabel()->text(), "Установлена в ~/.local/bin, но этой папки нет в PATH");
  {
    testing::ScopedEnvironment path("PATH", "/usr/bin:" + app->commandLine().linkURL().parent_path().string());
    rows.installButton()->click();  // installed again: the row reads the PATH again
  }
  EXPECT_EQ(rows.installedLabel()->text(), "Установлена в ~/.local/bin, эта папка в PATH");
  EXPECT_FALSE(rows.errorRow()->isVisibleTo(&page));
  // A regular file in the link's place stays, and the install fails.
  const auto link = app->commandLine().linkURL();
  // The link has to go first: opening it for writing would follow it and overwrite the tool it
  // points to.
  std::filesystem::remove(link);
  std::ofstream(link) << "mine";
  rows.installButton()->click();
  // With no link of ours in place, the button returns to its first wording instead of offering to
  // install again.
  EXPECT_EQ(rows.installButton()->text(), "Установить команду tvx");
  EXPECT_TRUE(rows.errorRow()->isVisibleTo(&page));
  EXPECT_EQ(rows.errorRow()->text(), "Не удалось создать ссылку в ~/.local/bin");
  // The switch off hides the rows and the examples.
  EXPECT_TRUE(page.commandLineExamplesGroup()->isVisibleTo(&page));
  rows.toggle()->click();
  EXPECT_FALSE(app->commandLine().isEnabled());
  EXPECT_FALSE(rows.installRow()->isVisibleTo(&page));
  EXPECT_FALSE(page.commandLineExamplesGroup()->isVisibleTo(&page));

  auto& http = *page.httpRows();
  EXPECT_FALSE(http.portRow()->isVisibleTo(&page));
  EXPECT_FALSE(page.httpExamplesGroup()->isVisibleTo(&page));
  // The port is held by another listener: the interface says so.
  QTcpServer holder;
  // The holder must listen before the switch is clicked, so that the interface finds its port
  // taken.
  holder.listen(QHostAddress::LocalHost, 55780);
  http.toggle()->click();
  auto& model = this->model<HTTPInterfaceModel>();
  ASSERT_TRUE(model.isEnabled());
  // The failure arrives through the event loop. The interface stays enabled meanwhile, which keeps
  // the port row on the page for choosing another port.
  EXPECT_TRUE(settle([&] { return model.error().has_value(); }));
  EXPECT_TRUE(http.portRow()->isVisibleTo(&page));
  EXPECT_TRUE(page.httpExamplesGroup()->isVisibleTo(&page));
  EXPECT_TRUE(http.errorRow()->isVisibleTo(&page));
  EXPECT_EQ(http.errorRow()->text(), "Порт 55780 недоступен: возможно, его занимает другое приложение");
  holder.close();

  struct Case {
    QString typed;
    std::int64_t port;
  };
  // The cases run in order on one field, and a refused entry leaves the port of the case before
  // it. 1024 and 65535 are the accepted ends; 1023 and 65536 lie just outside and leave 1024 in
  // force.
  const std::vector<Case> cases{{"1024", 1024},   {"1023", 1024},  {"65536", 1024}, {"abc", 1024},
                                {"99999999999999999999", 1024},   {"4294968320", 1024},  // 2^32 + 1024
                                {"65535", 65535}, {"", 65535}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed.toStdString());
    typePort(*http.portField(), test.typed);
    EXPECT_EQ(model.port(), test.port);
    // The field is put back to the port in force, so refused text does not stay in it.
    EXPECT_EQ(http.portField()->text(), QString::number(test.port));
  }

  // A new token reaches the copy button and every example; the mask stays.
  const auto before = model.token();
  http.tokenCopy()->click();
  EXPECT_EQ(clipboard().toStdString(), before);
  http.newToken()->click();
  const auto after = model.token();
  EXPECT_NE(after, before);
  http.tokenCopy()->click();
  EXPECT_EQ(clipboard().toStdString(), after);
  // The copied examples must hold the new token and no trace of the old one, which would no longer
  // match the model's.
  for (auto* example : page.httpExamples()->rows()) {
    EXPECT_TRUE(example->copied().contains(QString::fromStdString(after)));
    EXPECT_FALSE(example->copied().contains(QString::fromStdString(before)));
  }
  // The token's characters are nowhere on screen: in no text, tooltip or accessible name.
  for (auto* widget : page.findChildren<QWidget*>()) {
    // The cast gives null for a widget that is not a label; its text then counts as empty, and
    // only its tooltip and accessible name are checked.
    const auto* label = qobject_cast<QLabel*>(widget);
    for (const auto& text : {label ? label->text() : QString(), widget->toolTip(), widget->accessibleName()})
      EXPECT_FALSE(text.contains(QString::fromStdString(after))) << widget->metaObject()->className();
  }
  EXPECT_EQ(http.tokenText()->text(), "••••••••");
  testing::renderViews(*screen, "integrations");
}

TEST_F(IntegrationsPageTest, CreateShortcutGoesToTheOpenerAndMissingChannelsLeaveTheirSections) {
  start();
  // Declared before the page, so it outlives the page that holds a pointer to it.
  RecordingOpener opener;
  const auto window = sources();
  // The slots are the command line, HTTP, notifications and the opener, as filled in below. A null
  // channel gets no section, and its accessor returns null.
  IntegrationsPage page(window, {nullptr, nullptr, nullptr, &opener, nullptr}, clock);
  page.createShortcutButton()->click();
  EXPECT_EQ(opener.opened, std::vector<std::string>{"shortcuts://create-shortcut"});
  page.openShortcutsButton()->click();
  // The recorder is not cleared between clicks, so the first address stands before the second.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"shortcuts://create-shortcut", "shortcuts://"}));
  EXPECT_EQ(page.commandLineRows(), nullptr);
  EXPECT_EQ(page.httpRows(), nullptr);
  EXPECT_EQ(page.notificationsSwitch(), nullptr);

  auto& full = this->page();
  ASSERT_NE(full.notificationsSwitch(), nullptr);
  EXPECT_TRUE(full.notificationsCaption()->text().contains("<code>io.tarnivox.Tarnivox.*</code>"));
  EXPECT_TRUE(full.notificationsCaption()->text().contains("<code>io.tarnivox.Tarnivox.command</code>"));
  full.notificationsSwitch()->click();
  EXPECT_TRUE(model<DistributedNotificationsModel>().isEnabled());

  // The whole page with both channels on, for review.
  model<HTTPInterfaceModel>().setEnabled(true);
  app->presets().saveCurrent("Работа");
  // Built by hand with the recording opener, after both channels are on and the preset exists, so
  // that its sections have content.
  IntegrationsPage whole(window, {&app->commandLine(), &model<HTTPInterfaceModel>(),
                                  &model<DistributedNotificationsModel>(), &opener, nullptr},
                         clock);
  whole.resize(700, 2700);
  testing::renderViews(whole, "integrations-both-channels");
}

// Where no program takes the shortcuts' links, the two buttons would do nothing: they give way
// to a caption that says why; where one does, they show and the caption does not.
TEST_F(IntegrationsPageTest, TheShortcutButtonsShowOnlyWhereAProgramTakesTheirLinks) {
  start();
  const auto window = sources();
  // Each pass makes its own opener and page, because the answer has to be set before the page asks
  // for it.
  for (const bool handles : {false, true}) {
    SCOPED_TRACE(handles);
    RecordingOpener opener;
    opener.handles = handles;
    IntegrationsPage page(window, {nullptr, nullptr, nullptr, &opener, nullptr}, clock);
    page.resize(700, 900);
    page.show();
    // One question serves both buttons: the page asks about the create link only, and once.
    EXPECT_EQ(opener.asked, std::vector<std::string>{"shortcuts://create-shortcut"});
    // isVisible() is true only when the page itself is shown, hence the show() above.
    EXPECT_EQ(page.createShortcutButton()->isVisible(), handles);
    EXPECT_EQ(page.openShortcutsButton()->isVisible(), handles);
    EXPECT_EQ(page.shortcutsUnavailableCaption()->isVisible(), !handles);
    // The caption has its text in both passes; only its visibility changes.
    EXPECT_TRUE(page.shortcutsUnavailableCaption()->text().contains("нет программы быстрых команд"));
    testing::renderViews(page, handles ? "integrations-shortcuts-handled" : "integrations-shortcuts-unavailable");
  }
}

}  // namespace
}  // namespace tarnivox
