/*
 * Shows one rule as a form and keeps the choices made in it in a RuleEditorState. The controls
 * write into that state. A choice that changes what is shown then calls rebuild(), which throws
 * the body away and makes tiles, chips, sentence and details again from the state. The command row
 * and the bottom bar are built once in the constructor and outlive those rebuilds, so typing is
 * not interrupted. Save stays disabled while the state can give no trigger, and save() hands the
 * finished rule to the presets model before closing the sheet.
 */
#include "Screens/MainWindow/Rules/RuleEditor.hpp"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Screens/MainWindow/Rules/RuleRow.hpp"
#include "Screens/MainWindow/Rules/RuleSentence.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Widgets/ModeConditionPicker/ModeConditionPicker.hpp"
#include "Widgets/RuleToken/RuleToken.hpp"

namespace tarnivox {

namespace {

using Kind = RuleEditorState::Kind;
using Category = RuleEditorState::Category;


// A token that opens a menu or runs an action: the chip drawn by a RuleToken inside a plain button.
class TokenButton : public QToolButton {
 public:
  // The button becomes the token's parent and so its owner. The token ignores the mouse, so
  // presses land on the button beneath it. With a menu set, a press opens it at once; without one,
  // the button reports clicked as usual.
  TokenButton(RuleToken* token) : token_(token) {
    token_->setParent(this);
    token_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(token->label());
    setText(literalTitle(token->label()));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  // Both hints come from the token, so a layout gives the button exactly the room its chip asks
  // for.
  QSize sizeHint() const override { return token_->sizeHint(); }
  QSize minimumSizeHint() const override { return token_->sizeHint(); }

 protected:
  // No layout places the token, so it has to be fitted to the button by hand on each resize.
  void resizeEvent(QResizeEvent*) override { token_->setGeometry(rect()); }
  // Left empty on purpose: the token is a child widget and draws itself. The base version would
  // draw the button's text and frame underneath it.
  void paintEvent(QPaintEvent*) override {}

 private:
  RuleToken* token_;
};

// The rounded card behind the sentence.
class Card : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The palette is read on each paint, so a change of colour scheme shows at the next repaint.
    painter.setBrush(PageStyle::card(palette()));
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
  }
};

// A category tile: the category's symbol in a rounded square over its title, in the category's
// own colour, the whole tile tinted while the category is the current one. A chip underneath, so
// it is named, pressed and selected like one.
class CategoryTile : public PanelChip {
 public:
  // Inside this class Kind is the one inherited from PanelChip, which hides the alias for
  // RuleEditorState::Kind above. The selection is given once: a change of category leads to
  // rebuild(), which makes new tiles.
  CategoryTile(const QString& title, RuleEditor::CategoryLook look, bool selected)
      : PanelChip(title, selected ? Kind::selected : Kind::plain), look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
  }
  // Top margin, icon, gap, title and bottom margin add up to 71. paintEvent() places the icon and
  // the title by the same numbers, so a change to one needs the other. The width is only a wish,
  // as the tiles share the row evenly.
  QSize sizeHint() const override { return {64, 8 + 34 + 5 + 16 + 8}; }
  QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = kind() == Kind::selected;
    const QColor& colour = look_.colour;
    // Half a pixel is taken off each side because the one-pixel outline is centred on the path. On
    // the bare rectangle its outer half would be clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(selected ? QPen(Panel::withOpacity(colour, 0.5), 1) : Qt::NoPen);
    painter.setBrush(selected ? Panel::withOpacity(colour, 0.12) : PageStyle::card(palette()));
    painter.drawRoundedRect(box, 12, 12);
    // 17 is half the icon's side, which centres it across the tile: in a tile 64 wide it runs from
    // 15 to 49.
    const QRectF icon(width() / 2.0 - 17, 8, 34, 34);
    painter.setPen(Qt::NoPen);
    if (selected) {
      // The colour as a gradient: a little lighter at the top.
      QLinearGradient fill(icon.topLeft(), icon.bottomLeft());
      fill.setColorAt(0, colour.lighter(118));
      fill.setColorAt(1, colour);
      painter.setBrush(fill);
    } else {
      painter.setBrush(Panel::withOpacity(colour, 0.14));
    }
    painter.drawRoundedRect(icon, 9, 9);
    Symbols::paint(painter, look_.symbol, icon.center(), 16, selected ? QColor(Qt::white) : colour, QFont::Medium);
    // A title wider than the tile ("Не беспокоить" in a narrow sheet) is set smaller, down to
    // 8 points, before it is cut.
    const QRectF title(2, 8 + 34 + 5, width() - 4, 16);
    auto font = Panel::systemFont(11, selected ? QFont::DemiBold : QFont::Normal);
    // Each pass measures again with the smaller font, in half-point steps, so going from 11 to 8
    // takes at most six passes. What is still too wide at 8 is shortened with an ellipsis when
    // drawn.
    for (double points = 11; points > 8 && QFontMetricsF(font).horizontalAdvance(text()) > title.width();) {
      points -= 0.5;
      font = Panel::systemFont(points, selected ? QFont::DemiBold : QFont::Normal);
    }
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(title.width())));
  }

 private:
  RuleEditor::CategoryLook look_;
};

// Gives the chosen entry's file name with its extension and without its folder:
// ".../applications/editor.desktop" becomes "editor.desktop". A cancelled dialog returns an empty
// path, which becomes no value, so the caller can leave the rule as it was.
std::optional<std::string> chooseWithFileDialog(QWidget* parent) {
  const auto folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  const auto path = QFileDialog::getOpenFileName(parent, QStringLiteral("Приложение"),
                                                 folders.isEmpty() ? QDir::homePath() : folders.back(),
                                                 QStringLiteral("*.desktop"));
  if (path.isEmpty()) return std::nullopt;
  return QFileInfo(path).fileName().toStdString();
}

}  // namespace

// The state takes its own copy of the rule and the presets and a single reading of the displays,
// so displays that come or go later do not change an open sheet. Without a display list it starts
// with no displays at all. The field and the buttons exist before the body of the constructor
// runs, because rebuild() at its end uses them.
RuleEditor::RuleEditor(const Rule& rule, PresetsModel& model, Models models, QWidget* parent)
    : QDialog(parent),
      state_(rule, model.presets(), model.hasBattery,
             models.displayList ? RuleEditorDisplays::read(*models.displayList, models.hiDPI) : RuleEditorDisplays{}),
      model_(model),
      models_(models),
      command_(new QLineEdit),
      save_(new QPushButton(QStringLiteral("Сохранить"))),
      cancel_(new QPushButton(QStringLiteral("Отмена"))) {
  // Only the default: the member is public and can be replaced before the application token is
  // clicked.
  chooseApp = [this] { return chooseWithFileDialog(this); };
  setWindowTitle(QStringLiteral("Правило"));
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  // A placeholder, so that the first rebuild() has a body to retire like every later one. The real
  // body is put back at index 0, above the command row.
  body_ = new QWidget;
  layout->addWidget(body_);

  // This row lives outside the body, so a rebuild leaves the field, its cursor and its undo
  // history alone.
  auto* commandRow = new QHBoxLayout;
  commandRow->setSpacing(8);
  auto* terminal = new QLabel;
  terminal->setPixmap(Symbols::icon("terminal", 13, Panel::secondary(palette())).pixmap(16, 16));
  commandRow->addWidget(terminal);
  command_->setText(state_.command);
  command_->setPlaceholderText(QStringLiteral("xdg-open ~/Музыка"));
  command_->setAccessibleName(QStringLiteral("Команда"));
  auto mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(12);
  command_->setFont(mono);
  command_->setToolTip(QStringLiteral("Выполняется в sh после пресета; дольше 30 секунд — прерывается"));
  commandRow->addWidget(command_, 1);
  layout->addLayout(commandRow);
  // Connected after the text was set, so filling in the stored command does not run it. Only the
  // Save button needs refreshing here: without a preset, a command of nothing but spaces keeps it
  // disabled, and the first visible character enables it.
  connect(command_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.command = text;
    save_->setEnabled(state_.trigger().has_value());
  });

  auto* bar = new QHBoxLayout;
  // Made once like the command field; rebuild() only changes its visibility, tooltip and selected
  // look.
  launch_ = new PanelChip(QStringLiteral("И при запуске приложения"));
  launch_->setSymbol(QStringLiteral("power"));
  launch_->setCursor(Qt::PointingHandCursor);
  bar->addWidget(launch_);
  bar->addStretch(1);
  bar->addWidget(cancel_);
  bar->addWidget(save_);
  layout->addLayout(bar);
  save_->setDefault(true);
  save_->setAutoDefault(true);
  // Push buttons in a dialog are auto-default, so Cancel would otherwise take over as the default
  // button whenever it got the focus.
  cancel_->setAutoDefault(false);
  connect(launch_, &PanelChip::clicked, this, [this] {
    state_.atLaunch = !state_.atLaunch;
    rebuild();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &RuleEditor::save);
  // Has to come last: it uses the layout, the launch chip and the Save button made above.
  rebuild();
}

// Settling may change the chosen display or fill in a mode condition, so it waits for the first
// showing; until then the state holds what the rule said. The flag keeps a second showing from
// settling again. The rebuild comes before the base handler, so the sheet appears with the settled
// choice.
void RuleEditor::showEvent(QShowEvent* event) {
  if (!settled_) {
    settled_ = true;
    state_.settleSelection();
    rebuild();
  }
  QDialog::showEvent(event);
}

// Both Return keys end here, and do nothing while Save is disabled. Other keys go to QDialog,
// where Escape rejects the sheet and nothing is stored.
void RuleEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (save_->isEnabled()) save();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The kind is set first, since settleSelection() decides by it which displays are offered. Fields
// of the other kinds stay in the state: weekdays picked for a schedule are still there after a
// detour through the application kind.
void RuleEditor::chooseKind(Kind kind) {
  state_.kind = kind;
  state_.settleSelection();
  rebuild();
}

// The early return protects the choice within a category. With "От батареи" chosen, a click on the
// power tile would otherwise jump back to "На зарядке", the first kind. front() is valid because
// each category lists at least one kind.
void RuleEditor::chooseCategory(Category category) {
  if (state_.category() == category) return;
  chooseKind(RuleEditorState::kinds(category).front());
}

// Checks for a complete rule itself instead of relying on the button, as it can also be called
// directly. An incomplete rule leaves the sheet open.
void RuleEditor::save() {
  const auto rule = state_.saved();
  if (!rule) return;
  model_.upsert(*rule);
  accept();
}

// Makes the button and also records it in tokens_ and its label in sentence_, so calls must come
// in reading order. Adding it to the flow and giving it a menu is left to the caller.
QToolButton* RuleEditor::token(const std::string& symbol, const QString& label, bool tinted) {
  auto* button = new TokenButton(
      new RuleToken(std::nullopt, symbol, tinted ? std::optional<QColor>(Panel::accent()) : std::nullopt, label));
  tokens_.push_back(button);
  sentence_.push_back(QStringLiteral("[%1]").arg(label));
  return button;
}

// Joins the recorded parts with spaces, giving for example "Когда подключён [Экран] → [Без
// пресета]". It reads what the last rebuild recorded.
QString RuleEditor::sentenceText() const {
  QStringList words;
  for (const auto& part : sentence_) words.push_back(part);
  return words.join(QLatin1Char(' '));
}

// There is no default branch, so a compiler can warn about a category added without a look. The
// return after the switch serves only values outside the enumeration. The symbols are literals, so
// a tile can keep the bare pointer.
RuleEditor::CategoryLook RuleEditor::categoryLook(Category category) {
  switch (category) {
    case Category::display: return {"display", Panel::blue()};
    case Category::mode: return {"aspectratio", Panel::teal()};
    case Category::app: return {"app.fill", Panel::pink()};
    case Category::schedule: return {"clock.fill", Panel::orange()};
    case Category::power: return {"powerplug.fill", Panel::green()};
    case Category::focus: return {"moon.fill", Panel::purple()};
    case Category::sleep: return {"moon.zzz.fill", Panel::indigo()};
  }
  return {"display", Panel::blue()};
}

// Every visible choice ends here, so nothing has to update single widgets in place. Widget
// pointers taken earlier from categoryTiles(), kindChips() or tokens() belong to the retired body
// afterwards and must be fetched again.
void RuleEditor::rebuild() {
  // The old body may hold the menu whose choice led here: it goes once control returns.
  retireWidget(std::exchange(body_, nullptr));
  auto* body = new QWidget;
  body_ = body;
  // These lists point into the old body or describe its sentence. They are emptied before
  // building, since the steps below only append.
  tiles_.clear();
  kindChips_.clear();
  weekdayChips_.clear();
  tokens_.clear();
  sentence_.clear();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(6);
  for (const auto category : RuleEditorState::categories) {
    // Skipping the power tile shifts those after it: focus is then at index 4 of categoryTiles()
    // instead of 5. A rule that already has a power trigger sets offersPower, so its own category
    // stays visible.
    if (category == Category::power && !state_.offersPower) continue;
    auto* tile = new CategoryTile(RuleEditorState::title(category), categoryLook(category), state_.category() == category);
    connect(tile, &PanelChip::clicked, this, [this, category] { chooseCategory(category); });
    tiles->addWidget(tile);
    tiles_.push_back(tile);
  }
  column->addLayout(tiles);

  const auto kinds = RuleEditorState::kinds(state_.category());
  // A category with a single kind, such as application or schedule, has nothing to choose between,
  // so its chips are left out and kindChips_ stays empty.
  if (kinds.size() > 1) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto kind : kinds) {
      auto* chip = new PanelChip(RuleEditorState::title(kind),
                                 kind == state_.kind ? PanelChip::Kind::selected : PanelChip::Kind::plain);
      chip->setSymbol(QString::fromUtf8(RuleEditorState::symbol(kind)));
      chip->setCursor(Qt::PointingHandCursor);
      connect(chip, &PanelChip::clicked, this, [this, kind] { chooseKind(kind); });
      flow->addWidget(chip);
      kindChips_.push_back(chip);
    }
    column->addWidget(chips);
  }

  auto* card = new Card;
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(12, 12, 12, 12);
  cardColumn->setSpacing(10);
  buildSentence(*cardColumn);
  buildDetails(*cardColumn);
  column->addWidget(card);

  // No caption means the kind cannot apply at launch, and the chip is hidden. Its flag is kept in
  // the state, so it returns with a kind that supports it; saved() leaves it out meanwhile.
  const auto caption = state_.launchCaption();
  launch_->setVisible(caption.has_value());
  launch_->setToolTip(caption.value_or(QString()));
  launch_->setKind(state_.atLaunch ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  // Checked again on each rebuild, because a new kind, display, condition or preset can complete
  // the rule or make it incomplete.
  save_->setEnabled(state_.trigger().has_value());
  // Placed once whole, so that showing it shows every part at once and the height below counts them.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, body);
  body->show();
  // The width is fixed; the height follows the content, wrapped sentences included.
  layout()->activate();
  setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                               : layout()->totalSizeHint().height());
}

// Lays out the sentence from left to right: the trigger's words and tokens, the arrow, the preset
// token. Each part is needed twice, as a widget in the flow and as text in sentence_. A part added
// to only one of them would make sentenceText() differ from what is seen.
void RuleEditor::buildSentence(QVBoxLayout& card) {
  auto* sentence = new QWidget;
  auto* flow = new FlowLayout(6, sentence);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto addWord = [&](const QString& text) {
    flow->addWidget(sentenceWord(text));
    sentence_.push_back(text);
  };
  const auto kind = state_.kind;
  // The label and the menu come from the same options. The "unknown" label remains when the chosen
  // key is not among them, as can happen before the first showing settles the selection.
  const auto displayToken = [&] {
    const auto options = state_.menuOptions();
    QString label = QStringLiteral("Неизвестный экран");
    for (const auto& option : options)
      if (option.key == state_.displayKey) {
        label = option.name;
        break;
      }
    auto* button = token("display", label, true);
    // Owned by the button, so it goes away with the body it belongs to.
    auto* menu = new QMenu(button);
    // An action group is exclusive by default, so a single entry carries the tick.
    auto* group = new QActionGroup(menu);
    for (const auto& option : options) {
      auto* action = menu->addAction(literalTitle(option.name));
      action->setCheckable(true);
      action->setChecked(option.key == state_.displayKey);
      group->addAction(action);
      // The key is copied because the options are local and gone by the time the menu is used.
      // Picking a display may also replace the mode condition, hence the full rebuild.
      connect(action, &QAction::triggered, this, [this, key = option.key] {
        state_.pickDisplay(key);
        rebuild();
      });
    }
    button->setMenu(menu);
    flow->addWidget(button);
  };
  // Offers conditions from the chosen display's modes. While that display is not connected, the
  // picker gets an empty list of modes and no current one. A condition not yet set shows as "Режим
  // экрана".
  const auto conditionToken = [&] {
    auto* button = token("aspectratio",
                         state_.condition ? QString::fromStdString(state_.condition->title()) : QStringLiteral("Режим экрана"),
                         true);
    auto* menu = new QMenu(button);
    const auto* online = state_.onlineDisplay();
    const std::vector<DisplayMode> none;
    ModeConditionPicker::fill(*menu, state_.condition, online ? online->modes : none,
                              online ? online->current : std::nullopt, false,
                              [this](std::optional<ModeCondition> condition) {
                                state_.condition = condition;
                                rebuild();
                              });
    button->setMenu(menu);
    flow->addWidget(button);
  };
  switch (kind) {
    case Kind::connected:
      addWord(QStringLiteral("Когда подключён"));
      displayToken();
      break;
    case Kind::disconnected:
      addWord(QStringLiteral("Когда отключён"));
      displayToken();
      break;
    // Both mode kinds share the display and condition tokens and differ only in the words between
    // them.
    case Kind::modeEntered:
    case Kind::modeLeft:
      addWord(QStringLiteral("Когда на"));
      displayToken();
      addWord(kind == Kind::modeEntered ? QStringLiteral("установлено разрешение")
                                        : QStringLiteral("сменилось разрешение с"));
      conditionToken();
      break;
    case Kind::app: {
      addWord(QStringLiteral("Когда активно"));
      // Without an id the token invites a choice instead of looking an application up. It is built
      // by hand because token() takes no icon, so the two lists have to be filled here as well.
      const auto info = state_.bundleID && !state_.bundleID->empty() ? AppInfo::find(*state_.bundleID) : AppInfo{QStringLiteral("Выбрать…"), {}};
      auto* button = new TokenButton(new RuleToken(info.icon, "app", Panel::accent(), info.name));
      // Where the session keeps the frontmost application to itself, there is nothing to choose.
      button->setEnabled(model_.knowsFrontmostApplication);
      tokens_.push_back(button);
      sentence_.push_back(QStringLiteral("[%1]").arg(info.name));
      // This token has no menu, so the click itself opens the chooser. No answer, as after a
      // cancelled dialog, leaves the rule and the sheet unchanged.
      connect(button, &QToolButton::clicked, this, [this] {
        if (!chooseApp) return;
        if (auto id = chooseApp()) {
          state_.bundleID = std::move(*id);
          rebuild();
        }
      });
      flow->addWidget(button);
      break;
    }
    case Kind::schedule: {
      // An empty set of weekdays means every day, and the opening words say so. Otherwise the
      // chips in the details show which days apply.
      addWord(state_.weekdays.empty() ? QStringLiteral("Каждый день в") : QStringLiteral("В"));
      auto* time = new QTimeEdit(QTime(int(state_.hour), int(state_.minute)));
      time->setDisplayFormat(QStringLiteral("H:mm"));
      time->setAccessibleName(QStringLiteral("Время"));
      time->setFixedHeight(kRuleWordHeight);
      // Writes to the state without a rebuild, which would replace the field while it is being
      // edited. Save needs no check either, as a schedule is complete at whatever time is set.
      connect(time, &QTimeEdit::timeChanged, this, [this](const QTime& value) {
        state_.hour = value.hour();
        state_.minute = value.minute();
      });
      flow->addWidget(time);
      // The weekdays are passed as empty because this part stands for the time field alone.
      sentence_.push_back(QStringLiteral("[%1]").arg(RuleSentence::scheduleLabel(state_.hour, state_.minute, {})));
      break;
    }
    case Kind::displayAsleep:
    case Kind::displayAwake:
      addWord(kind == Kind::displayAsleep ? QStringLiteral("Когда погас экран") : QStringLiteral("Когда включился экран"));
      displayToken();
      break;
    case Kind::charging:
    case Kind::battery:
    case Kind::focusOn:
    case Kind::focusOff:
    case Kind::screensAsleep:
    case Kind::screensAwake: {
      addWord(QStringLiteral("Когда"));
      // These kinds have nothing to pick, so they get a bare token instead of a button. It appears
      // in the sentence text but not in tokens(), where the preset token is then the first entry.
      auto* fixed = new RuleToken(std::nullopt, RuleEditorState::symbol(kind), Panel::accent(),
                                  RuleEditorState::title(kind));
      sentence_.push_back(QStringLiteral("[%1]").arg(fixed->label()));
      flow->addWidget(fixed);
      break;
    }
  }
  flow->addWidget(sentenceArrow());
  sentence_.push_back(QStringLiteral("→"));
  QString presetLabel = QStringLiteral("Без пресета");
  const auto& presets = model_.presets();
  for (const auto& preset : presets)
    if (state_.presetID == preset.id) {
      presetLabel = QStringLiteral("Пресет «%1»").arg(QString::fromStdString(preset.name));
      break;
    }
  auto* button = token("rectangle.stack", presetLabel, false);
  auto* menu = new QMenu(button);
  auto* group = new QActionGroup(menu);
  // Used for the "no preset" entry too, with no id. Comparing optionals ticks that entry exactly
  // when no preset is chosen, and a preset's entry when the ids are equal.
  const auto addPreset = [&](const QString& name, std::optional<Uuid> id) {
    auto* action = menu->addAction(literalTitle(name));
    action->setCheckable(true);
    action->setChecked(state_.presetID == id);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] {
      // With the preset taken away, the rule needs a command to be complete; the rebuild brings
      // the Save button in line.
      state_.presetID = id;
      rebuild();
    });
  };
  addPreset(QStringLiteral("Без пресета"), std::nullopt);
  for (const auto& preset : presets) addPreset(QString::fromStdString(preset.name), preset.id);
  button->setMenu(menu);
  flow->addWidget(button);
  card.addWidget(sentence);
}

// Adds what the sentence has no room for, directly under it in the same card. Kinds that need no
// explanation or further choice fall to the default and add nothing.
void RuleEditor::buildDetails(QVBoxLayout& card) {
  switch (state_.kind) {
    case Kind::app:
      if (!model_.knowsFrontmostApplication) card.addWidget(Panel::captionLabel(appsUnavailableText));
      break;
    case Kind::modeEntered:
      card.addWidget(Panel::captionLabel(QStringLiteral("Срабатывает и когда экран подключается уже в этом режиме")));
      break;
    case Kind::modeLeft:
      card.addWidget(Panel::captionLabel(QStringLiteral("Только пока экран подключён: отключение не считается")));
      break;
    case Kind::schedule: {
      auto* row = new QHBoxLayout;
      row->setSpacing(4);
      // The chips follow the order of Weekday::all, Monday first, while the state stores the day's
      // number.
      for (const auto& day : Weekday::all) {
        const bool on = state_.weekdays.contains(day.number);
        auto* chip = new PanelChip(QString::fromUtf8(day.label), on ? PanelChip::Kind::selected : PanelChip::Kind::plain);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &PanelChip::clicked, this, [this, number = day.number] {
          // erase() returns how many elements it removed, so this toggles: a click on 3 turns {2,
          // 3} into {2}, and the next one finds nothing to erase and inserts 3 again. The rebuild
          // also updates the words before the time.
          if (!state_.weekdays.erase(number)) state_.weekdays.insert(number);
          rebuild();
        });
        row->addWidget(chip);
        weekdayChips_.push_back(chip);
      }
      row->addSpacing(8);
      row->addStretch(1);
      row->addWidget(Panel::captionLabel(QStringLiteral("Ни одного — каждый день")));
      card.addLayout(row);
      break;
    }
    case Kind::focusOn:
    case Kind::focusOff: {
      // The desktop has no Focus settings to open: a script of the desktop reports Focus over the bus.
      auto* hint = Panel::captionLabel(QStringLiteral(
          "Режим «Не беспокоить» сообщает скрипт рабочего стола: SetFocusFilter(true) или SetFocusFilter(false) в "
          "io.tarnivox.Tarnivox.Intents на шине сеанса"));
      // A wrapped label's height depends on its width, which is why rebuild() asks the layout for
      // its height at the sheet's fixed width.
      hint->setWordWrap(true);
      card.addWidget(hint);
      break;
    }
    default: break;
  }
}

}  // namespace tarnivox
