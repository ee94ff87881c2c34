// The rules page, its rows and the rule editor sheet over the presets model on doubles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../PageTestValues.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Screens/MainWindow/Rules/RuleEditor.hpp"
#include "Screens/MainWindow/Rules/RuleRow.hpp"
#include "Screens/MainWindow/Rules/RulesPage.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Support/Doubles/FakePresetServices.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using testing::renderViews;
using Kind = RuleEditorState::Kind;

using pages_test::kPanel;
using pages_test::kMonitor;

// Returns null when no entry has exactly this text. The tests use the result straight away, so
// their wording has to match the menus letter for letter.
QAction* item(QMenu& menu, const QString& text) {
  for (auto* action : menu.actions())
    if (action->text() == text) return action;
  return nullptr;
}

// The panel is online with a single mode, which is also its current one; the monitor is known but
// offline. Between them they cover both sorts of display a rule can name.
RuleEditorDisplays displays() {
  const DisplayMode current{1, 1512, 982, 3024, 1964, 60, true};
  return {{{kPanel, "Built-in Display", DisplayIdentity(kPanel, "Built-in Display", true), {current}, current}},
          {{kMonitor, "DELL U2720Q"}}};
}

QStringList texts(const std::vector<PanelChip*>& chips) {
  QStringList result;
  for (const auto* chip : chips) result.push_back(chip->text());
  return result;
}

class RulesPageTest : public ::testing::Test {
 protected:
  // The store is filled before the model is built over it. A second call replaces the model, so
  // references, pages and sheets from an earlier call must not be used after it.
  PresetsModel& model(std::vector<Rule> rules = {}) {
    store.stored.presets = {work};
    store.stored.rules = std::move(rules);
    model_ = std::make_unique<PresetsModel>(store, executor, nullptr, clock);
    return *model_;
  }
  // Unless told otherwise the rule uses the stored preset, which makes it complete without a
  // command. With withPreset false and no command there is nothing for it to do.
  Rule rule(RuleTrigger trigger, bool enabled = true, std::optional<std::string> command = std::nullopt,
            bool withPreset = true) const {
    return Rule(Uuid::random(), enabled, std::move(trigger), withPreset ? std::optional<Uuid>(work.id) : std::nullopt,
                std::move(command));
  }
  // Several rounds, because handling one event can post another.
  static void events() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // An editor shown with the displays above, so that it settles over them.
  std::unique_ptr<RuleEditor> editor(const Rule& rule, bool battery = false) {
    // Needs model() to have been called, since the sheet is built on model_. The battery flag is
    // set before the sheet is made.
    model_->hasBattery = battery;
    auto sheet = std::make_unique<RuleEditor>(rule, *model_, RuleEditor::Models{nullptr, nullptr, &opener});
    // The displays are put in place before show(), because the sheet settles its selection over
    // them.
    sheet->state().displays = displays();
    sheet->show();
    return sheet;
  }

  Preset work{Uuid::random(), "Работа", {}};
  // Time stands still until a test advances it.
  VirtualClock clock;
  testing::FakePresetStore store;
  testing::FakePresetExecutor executor;
  testing::RecordingURLOpener opener;
  // Declared last so that it is destroyed first: the model is built over the store, the executor
  // and the clock above, which must outlive it.
  std::unique_ptr<PresetsModel> model_;
};

TEST_F(RulesPageTest, TheHintTheRowsAndTheOrderNoteFollowTheRules) {
  auto& rules = model();
  RulesPage page(rules, {});
  page.resize(720, 480);
  EXPECT_FALSE(page.emptyHint()->isHidden());
  EXPECT_TRUE(page.orderNote()->isHidden());
  EXPECT_TRUE(page.rows().empty());
  renderViews(page, "rules-page-empty");
  // The page was built earlier and is not rebuilt by the test, so it has to follow the model by
  // itself. A single rule has no order to explain, and the note stays hidden.
  rules.upsert(rule(RuleTrigger::displayConnected(kPanel)));
  EXPECT_TRUE(page.emptyHint()->isHidden());
  EXPECT_TRUE(page.orderNote()->isHidden());
  // This rule is disabled and has another trigger, so it takes no part in the shadowing between
  // the rules on either side of it.
  rules.upsert(rule(RuleTrigger::schedule(7, 5, {1, 2}), false, std::string("echo hi")));
  rules.upsert(rule(RuleTrigger::displayConnected(kPanel)));
  ASSERT_EQ(page.rows().size(), 3u);
  EXPECT_FALSE(page.orderNote()->isHidden());
  // Of two enabled rules with one trigger, the upper one is marked.
  ASSERT_NE(page.rows()[0]->shadowWarning(), nullptr);
  EXPECT_EQ(page.rows()[0]->shadowWarning()->text(),
            QStringLiteral("Не сработает: ниже есть правило с тем же условием"));
  // The lower of the two equal rules is the one that takes effect, so it carries no warning.
  EXPECT_EQ(page.rows()[2]->shadowWarning(), nullptr);
  renderViews(page, "rules-page-full");
}

TEST_F(RulesPageTest, ACancelledNewRuleAddsNothing) {
  auto& rules = model();
  RulesPage page(rules, {});
  page.createRule();
  ASSERT_NE(page.editor(), nullptr);
  // A new rule starts with the stored preset already chosen.
  EXPECT_EQ(page.editor()->state().presetID, work.id);
  page.editor()->cancelButton()->click();
  events();
  EXPECT_TRUE(rules.rules().empty());
  // The number of saves is checked too, so that a rule added and then withdrawn would not pass.
  EXPECT_EQ(store.saves, 0);
}

TEST_F(RulesPageTest, RowsRunMoveAndDelete) {
  // The three rules differ in what decides whether a run is confirmed: disabled with a command,
  // disabled with a preset alone, and enabled with a command.
  const auto disabled = rule(RuleTrigger::focus(true), false, std::string("echo hi"));
  const auto presetOnly = rule(RuleTrigger::focus(false), false);
  const auto enabled = rule(RuleTrigger::screensSleep(true), true, std::string("echo on"));
  auto& rules = model({disabled, presetOnly, enabled});
  RulesPage page(rules, {});
  ASSERT_EQ(page.rows().size(), 3u);
  std::vector<QString> asked;
  int runs = 0;
  bool answer = false;
  // Both hooks are replaced on each row, so no dialog blocks the test and nothing is really run.
  // They capture the locals above by reference.
  for (auto* row : page.rows()) {
    row->confirm = [&](const QString& title, const QString& message) {
      asked.push_back(title + " " + message);
      return answer;
    };
    row->runner = [&](const Uuid&) { ++runs; };
  }
  // The answer is still false, so the question is asked and the run does not happen.
  page.rows()[0]->runButton()->click();
  EXPECT_THAT(asked, ElementsAre(QStringLiteral("Выполнить команду? echo hi")));
  EXPECT_EQ(runs, 0);
  answer = true;
  // The menu entry goes through the same question as the button, and this time the answer lets it
  // run.
  item(*page.rows()[0]->menu(), QStringLiteral("Выполнить сейчас"))->trigger();
  EXPECT_EQ(runs, 1);
  // Neither of these two runs asks anything: one rule has no command and the other is already
  // enabled. That gives 1 + 2 = 3 runs, while the questions stay at two.
  page.rows()[1]->run();
  page.rows()[2]->run();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(item(*page.rows()[0]->menu(), QStringLiteral("Выше"))->isEnabled());
  EXPECT_TRUE(item(*page.rows()[0]->menu(), QStringLiteral("Ниже"))->isEnabled());
  EXPECT_FALSE(item(*page.rows()[2]->menu(), QStringLiteral("Ниже"))->isEnabled());
  // The last rule moves up one place, and the order becomes disabled, enabled, presetOnly.
  item(*page.rows()[2]->menu(), QStringLiteral("Выше"))->trigger();
  EXPECT_EQ(rules.rules()[1].id, enabled.id);
  // The switch saves the rule in its place.
  page.rows()[0]->enabledSwitch()->click();
  EXPECT_TRUE(rules.rules()[0].isEnabled);
  // With the first rule gone, the one moved up before takes its place at the head of the list.
  item(*page.rows()[0]->menu(), QStringLiteral("Удалить"))->trigger();
  events();
  ASSERT_EQ(rules.rules().size(), 2u);
  EXPECT_EQ(rules.rules()[0].id, enabled.id);
}

TEST_F(RulesPageTest, EveryRuleComesBackFromTheSheetWithReturn) {
  const DisplayIdentity panel(kPanel, "Built-in Display", true);
  const std::vector<RuleTrigger> triggers{
      RuleTrigger::displayConnected(kPanel),
      RuleTrigger::displayDisconnected(kMonitor),
      RuleTrigger::displayMode(panel, ModeCondition::resolution(3024, 1964), true),
      RuleTrigger::displayMode(panel, ModeCondition::aspectAtLeast(21, 9), false),
      RuleTrigger::appActivated("org.example.Editor.desktop"),
      RuleTrigger::schedule(2, 30, {1, 7}),
      RuleTrigger::powerSource(true),
      RuleTrigger::focus(false),
      RuleTrigger::screensSleep(true),
      RuleTrigger::displaySleep(panel, false),
  };
  auto& rules = model();
  for (const auto& trigger : triggers) {
    const auto original = rule(trigger, true, std::string("echo hi"));
    auto sheet = editor(original);
    // Return stands for the save button; each sheet starts from a rule the model does not hold
    // yet.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    // The list has to be non-empty before back() is called. Since each rule has an id of its own,
    // it is added at the end, and back() is the one just saved.
    ASSERT_FALSE(rules.rules().empty()) << original.toJson().dump();
    EXPECT_EQ(rules.rules().back().toJson(), original.toJson());
  }
  // Return does nothing while "Сохранить" is off.
  auto sheet = editor(rule(RuleTrigger::appActivated("x"), true, std::nullopt, false));
  // The trigger is complete, but there is neither a preset nor a command, and that alone keeps
  // saving off.
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  // The rules saved in the loop are still in the model, so the count is compared instead of
  // checking for an empty list.
  const auto before = rules.rules().size();
  QTest::keyClick(sheet.get(), Qt::Key_Return);
  EXPECT_EQ(rules.rules().size(), before);
  EXPECT_TRUE(sheet->isVisible());
}

TEST_F(RulesPageTest, TheSheetsTilesChipsAndDetails) {
  model();
  auto sheet = editor(rule(RuleTrigger::focus(false)));
  // Without a battery the power tile is missing. It appears for a rule that already uses power, so
  // that such a rule stays editable, and for any rule once there is a battery.
  EXPECT_EQ(sheet->categoryTiles().size(), 6u);
  EXPECT_EQ(editor(rule(RuleTrigger::powerSource(false)))->categoryTiles().size(), 7u);
  EXPECT_EQ(editor(rule(RuleTrigger::focus(false)), true)->categoryTiles().size(), 7u);
  // "Не беспокоить" again keeps the kind; "Сон" selects its first kind.
  sheet->chooseCategory(RuleEditorState::Category::focus);
  // Choosing the current category again must not jump to its first kind, or a repeated click would
  // lose what was picked.
  EXPECT_EQ(sheet->state().kind, Kind::focusOff);
  // No Focus settings to open on this desktop: the hint names the bus call instead of a chip.
  for (auto* button : sheet->findChildren<QAbstractButton*>())
    EXPECT_NE(button->text(), QStringLiteral("Открыть настройки"));
  const auto labels = sheet->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](const QLabel* label) { return label->text().contains(QStringLiteral("SetFocusFilter")); }));
  renderViews(*sheet, "rule-editor-focus");
  sheet->chooseCategory(RuleEditorState::Category::sleep);
  EXPECT_EQ(sheet->state().kind, Kind::screensAsleep);
  // The screen sleep kinds have no launch caption, and the chip goes away with it.
  EXPECT_TRUE(sheet->launchChip()->isHidden());
  std::vector<std::size_t> chips;
  for (const auto category : RuleEditorState::categories) {
    // Kinds are chosen directly here, so power is covered as well, even though this sheet has no
    // tile for it.
    sheet->chooseKind(RuleEditorState::kinds(category).front());
    chips.push_back(sheet->kindChips().size());
    EXPECT_EQ(sheet->launchChip()->isHidden(), !RuleEditorState::launchCaption(sheet->state().kind));
    renderViews(*sheet, QStringLiteral("rule-editor-%1").arg(int(category)));
  }
  // A category with a single kind shows no kind chips at all, as there is nothing to choose
  // between: application and schedule give 0, not 1.
  EXPECT_THAT(chips, ElementsAre(2u, 2u, 0u, 0u, 2u, 2u, 4u));
  sheet->chooseKind(Kind::schedule);
  EXPECT_EQ(texts(sheet->weekdayChips()).join(' '), QStringLiteral("Пн Вт Ср Чт Пт Сб Вс"));
  // The chips begin with Monday, so index 6 is Sunday, which is stored as 1. No day was chosen
  // before, so the set holds that one alone.
  sheet->weekdayChips()[6]->click();
  EXPECT_EQ(sheet->state().weekdays, (std::set<std::int64_t>{1}));
  // With days chosen the sentence no longer opens with "Каждый день".
  EXPECT_TRUE(sheet->sentenceText().startsWith(QStringLiteral("В [")));
}

// Each category tile has its own symbol and colour; the selected one is filled with it.
TEST_F(RulesPageTest, CategoryTilesWearTheirOwnColours) {
  using Category = RuleEditorState::Category;
  struct Case {
    Category category;
    const char* symbol;
    QColor colour;
  };
  const Case cases[] = {
      {Category::display, "display", Panel::blue()},       {Category::mode, "aspectratio", Panel::teal()},
      {Category::app, "app.fill", Panel::pink()},          {Category::schedule, "clock.fill", Panel::orange()},
      {Category::power, "powerplug.fill", Panel::green()}, {Category::focus, "moon.fill", Panel::purple()},
      {Category::sleep, "moon.zzz.fill", Panel::indigo()},
  };
  model();
  // A power rule brings in the power tile without a battery, so all seven tiles can be checked.
  auto sheet = editor(rule(RuleTrigger::powerSource(false)));
  ASSERT_EQ(sheet->categoryTiles().size(), 7u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const auto look = RuleEditor::categoryLook(c.category);
    EXPECT_STREQ(look.symbol, c.symbol);
    EXPECT_TRUE(Symbols::has(look.symbol));
    EXPECT_EQ(look.colour, c.colour);
    // The selected tile's icon square, beside its symbol, is nearest to its own colour of all.
    sheet->chooseCategory(c.category);
    PanelChip* selected = nullptr;
    // The selected tile is looked up after the choice, by the look it has then.
    for (auto* tile : sheet->categoryTiles())
      if (tile->kind() == PanelChip::Kind::selected) selected = tile;
    ASSERT_NE(selected, nullptr);
    const QImage image = testing::renderWidget(*selected, 1);
    // The point lies in a square that reaches 17 to either side of the tile's middle and starts 8
    // from the top. It is 3 in from the left edge, clear of the symbol, and halfway down. For a
    // tile 100 wide that is x = 50 - 17 + 3 = 36 and y = 25.
    const QColor seen = testing::pixelAt(image, selected->width() / 2.0 - 17 + 3, 8 + 17);
    // Adds up the differences of the three channels. The drawn shade need not equal the colour
    // exactly; it only has to be closer to its own than to the others.
    const auto distance = [&](const QColor& colour) {
      return std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
             std::abs(seen.blue() - colour.blue());
    };
    for (const Case& other : cases)
      if (other.category != c.category) {
        EXPECT_LT(distance(c.colour), distance(other.colour)) << other.symbol;
      }
  }
}

// The row's highlight and the "Новое правило" tile's accent come and go on a spring.
TEST_F(RulesPageTest, HoverHighlightsSpringOnTheAnimationClock) {
  using namespace std::chrono_literals;
  // Puts animations on the fixture's clock, so they move only when the test advances it. It is
  // declared before the page and so outlives it.
  testing::ScopedAnimationClock animations{clock};
  auto& rules = model({rule(RuleTrigger::displayConnected(kPanel))});
  RulesPage page(rules, {});
  page.resize(720, 480);
  RuleRow* row = page.rows().front();
  QEvent enter(QEvent::Enter);
  QEvent leave(QEvent::Leave);
  // The event goes to the sentence block and not to the row, because that is the part whose
  // hovering lights the row up.
  QCoreApplication::sendEvent(row->sentenceBlock(), &enter);
  EXPECT_LT(row->highlight(), 1) << "the highlight springs in";
  // One second is long enough for the spring to come to rest, so the exact value can be compared.
  clock.advance(1s);
  EXPECT_EQ(row->highlight(), 1);
  QCoreApplication::sendEvent(row->sentenceBlock(), &leave);
  EXPECT_GT(row->highlight(), 0) << "and out";
  clock.advance(1s);
  EXPECT_EQ(row->highlight(), 0);

  QWidget* tile = page.newRuleTile();
  // The fixed size puts the sampled point, 6 from the left and 20 down, near the left edge at half
  // the height.
  tile->resize(400, 40);
  // Renders the tile anew on each call, so each colour is the one at the clock's present time.
  const auto fill = [&] { return testing::pixelAt(testing::renderWidget(*tile, 1), 6, 20); };
  const QColor rest = fill();
  QCoreApplication::sendEvent(tile, &enter);
  // No time has passed since the pointer entered, so a tint that appeared at once, without the
  // spring, would fail here.
  EXPECT_EQ(fill(), rest) << "the tint has not started yet";
  clock.advance(1s);
  const QColor hovered = fill();
  EXPECT_NE(hovered, rest);
  EXPECT_GT(hovered.blue(), rest.blue()) << "tinted with the accent";
  QCoreApplication::sendEvent(tile, &leave);
  clock.advance(1s);
  // The colour has to return exactly, with no trace of the tint left behind.
  EXPECT_EQ(fill(), rest);
}

TEST_F(RulesPageTest, TokenMenusChooseTheDisplayTheConditionAndThePreset) {
  model();
  auto sheet = editor(RulesPage::newRule(*model_));
  EXPECT_EQ(sheet->sentenceText(), QStringLiteral("Когда подключён [Built-in Display] → [Пресет «Работа»]"));
  EXPECT_TRUE(sheet->saveButton()->isEnabled());
  // Choosing the kind also settles the condition, which is why the panel's current resolution
  // already stands in the sentence.
  sheet->chooseKind(Kind::modeEntered);
  EXPECT_EQ(sheet->sentenceText(),
            QStringLiteral("Когда на [Built-in Display] установлено разрешение [3024 × 1964] → [Пресет «Работа»]"));
  // The tokens follow the sentence: the display is first, the condition second and the preset
  // last. They are fetched again after a change instead of being kept.
  auto* condition = sheet->tokens()[1]->menu();
  ASSERT_NE(condition, nullptr);
  item(*condition, QStringLiteral("21:9 и шире"))->trigger();
  EXPECT_EQ(sheet->state().condition, ModeCondition::aspectAtLeast(21, 9));
  auto* preset = sheet->tokens().back()->menu();
  item(*preset, QStringLiteral("Без пресета"))->trigger();
  // Without a preset and without a command the rule has nothing to do; the command typed next
  // makes it complete again.
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  sheet->commandField()->setText(QStringLiteral("echo hi"));
  EXPECT_TRUE(sheet->saveButton()->isEnabled());
  EXPECT_THAT(sheet->state().saved()->command, "echo hi");
  EXPECT_EQ(sheet->commandField()->toolTip(),
            QStringLiteral("Выполняется в sh после пресета; дольше 30 секунд — прерывается"));
  // popup() returns at once, so the menu can be rendered while it is open; exec() would wait for a
  // choice.
  sheet->tokens()[1]->menu()->popup(QPoint(0, 0));
  renderViews(*sheet->tokens()[1]->menu(), "rule-editor-condition-menu");
  sheet->tokens()[1]->menu()->hide();
}

// Where the session keeps the frontmost application to itself (Wayland), the application trigger
// says so under the sentence and offers no chooser; a stored application stays as it was.
TEST_F(RulesPageTest, TheApplicationTriggerIsUnavailableWhereTheSessionHidesTheFrontmostApplication) {
  model();
  struct Case {
    const char* name;
    bool knows;
    std::optional<std::string> bundleID;
  };
  const std::vector<Case> cases{
      {"rule-editor-app", true, std::nullopt},
      {"rule-editor-app-unavailable", false, std::nullopt},
      {"rule-editor-app-unavailable-stored", false, "org.example.Editor.desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the sheet is built, so that the sheet opens with the right state.
    model_->knowsFrontmostApplication = c.knows;
    auto sheet = editor(rule(RuleTrigger::appActivated(c.bundleID.value_or(""))));
    int asked = 0;
    // Stands in for the chooser, counts how often it is opened and answers as if nothing had been
    // picked.
    sheet->chooseApp = [&]() -> std::optional<std::string> {
      ++asked;
      return std::nullopt;
    };
    ASSERT_EQ(sheet->state().kind, Kind::app);
    ASSERT_FALSE(sheet->tokens().empty());
    auto* app = sheet->tokens().front();
    EXPECT_EQ(app->isEnabled(), c.knows);
    const auto labels = sheet->findChildren<QLabel*>();
    const auto captions = std::count_if(labels.begin(), labels.end(), [](const QLabel* label) {
      // Only visible labels are counted, so a caption that exists but is hidden does not matter.
      return label->text() == RuleEditor::appsUnavailableText && label->isVisible();
    });
    EXPECT_EQ(captions, c.knows ? 0 : 1);
    // A click sent as a mouse event is ignored by a disabled widget, so the count also shows that
    // the token cannot open the chooser.
    QTest::mouseClick(app, Qt::LeftButton);
    EXPECT_EQ(asked, c.knows ? 1 : 0);
    // A stored application is kept and saved as it was.
    if (c.bundleID) {
      ASSERT_TRUE(sheet->state().saved());
      EXPECT_EQ(sheet->state().saved()->trigger, RuleTrigger::appActivated(*c.bundleID));
    }
    renderViews(*sheet, QString::fromUtf8(c.name));
  }
}

}  // namespace
}  // namespace tarnivox
