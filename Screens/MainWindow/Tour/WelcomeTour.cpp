/*
 * Builds the tour's widget and moves it from step to step, while the texts and the rules for keys
 * and buttons come from WelcomeTourContent. Keys and the skip button go through press(), and a
 * move from there, the other buttons or a dot ends in go(Step). That method stores the step, makes
 * its page if it is not there, switches pages and dots, then lets reflect() choose the footer
 * buttons. Pages are built late from desktop_, and building them fills scenes_, loops_ and the two
 * switch pointers. The settings store and the login model hold the truth for the switches, which
 * reflectSwitches() copies back from them.
 */
#include "Screens/MainWindow/Tour/WelcomeTour.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/Studio/SplitArt.hpp"
#include "Features/VirtualScreens/VirtualScreenScene.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/Tour/DeskScene.hpp"
#include "Screens/MainWindow/Tour/PanelScene.hpp"
#include "Screens/MainWindow/Tour/PresetsScene.hpp"
#include "Screens/MainWindow/Tour/RememberScene.hpp"
#include "Screens/MainWindow/Tour/SlidersScene.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/SceneLoop.hpp"
#include "Shared/Controls/Drawing.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/AccessibleElement.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/StepDots.hpp"
#include "Shared/Controls/StepFooter.hpp"
#include "Shared/Controls/StepPages.hpp"
#include "Shared/Style/AppIcon.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace Content = WelcomeTourContent;

namespace {

using namespace std::chrono_literals;

// Also taken off both sides of the fixed width in setupPage(): 620 − 2 · 28 = 564 points for the
// form.
constexpr int margin = 28;
constexpr int rootSpacing = 20;
constexpr int pageSpacing = 22;
// Shared by the scene cards and the row of feature cards, so the heading starts at the same height
// on those pages: 250 + 22 points below the top.
constexpr int stageHeight = 250;
constexpr double stageRadius = 20;
constexpr int headingSpacing = 8;
constexpr double titlePoints = 22;
constexpr double paragraphPoints = 13.5;
constexpr int paragraphWidth = 500;
constexpr int featureSpacing = 14;
constexpr int featureInnerSpacing = 10;
constexpr double featureTitlePoints = 13;
constexpr int setupSpacing = 14;
constexpr int iconSide = 84;
constexpr QSize splitSize{200, 80};
constexpr double ghostScale = 0.8;
const StepDots::Look dotLook{18, 7, 2};
// Given to both the pages and the footer, so that a step and its dot move alike.
const Motion stepMotion = Motion::spring(0.35, 0.85);
const SceneLoop::Timing sceneTiming{700ms, Motion::spring(0.8, 0.75), 2200ms, Motion::easeInOut(0.6)};

// The card that frames an illustration: an accent-to-purple wash in a rounded rectangle with a
// hairline border, the illustration centred and clipped to it. Hidden from assistive
// technologies with everything in it.
class TourStage : public QWidget {
  Q_OBJECT

 public:
  // `art` comes without a parent and belongs to the stage from here on.
  explicit TourStage(QWidget* art, QWidget* parent = nullptr) : QWidget(parent) {
    hideFromAccessibility(*this);
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    art->setParent(this);
    // An illustration that takes all the room it is offered fills the card; the others are centred.
    const bool fills = art->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
    // With no alignment the layout stretches the widget over the whole cell; with AlignCenter it
    // keeps its own size in the middle.
    centre->addWidget(art, 0, fills ? Qt::Alignment() : Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the path runs half a pixel inside: at x = 0.5 the
    // line covers 0 to 1. On the bare rectangle, half of the line would fall outside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, stageRadius, stageRadius);
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, Panel::withOpacity(Panel::accent(), 0.10));
    wash.setColorAt(1, Panel::withOpacity(Panel::purple(), 0.06));
    painter.fillPath(shape, wash);
    painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette()), 0.06), 1));
    painter.drawPath(shape);
  }
  // A mask cuts child widgets too, which a clip in paintEvent() could not do for the illustration.
  // It follows the full rectangle, not the inset one, and has to be made again at each size
  // because a region does not scale.
  void resizeEvent(QResizeEvent*) override {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), stageRadius, stageRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
};

// Plain text keeps QLabel from taking a text for markup; a heading can contain the label of a key
// combination, which is not written here.
QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

QWidget* heading(const Content::Heading& texts, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(headingSpacing);
  column->addWidget(label(texts.title, Panel::systemFont(titlePoints, QFont::Bold), box), 0, Qt::AlignHCenter);
  // Font, wrapping and width all go in before the height is measured below, because
  // heightForWidth() depends on them. Measured earlier, a paragraph of several lines could be cut
  // off.
  auto* paragraph = label(texts.paragraph, Panel::systemFont(paragraphPoints), box);
  paragraph->setWordWrap(true);
  paragraph->setFixedWidth(paragraphWidth);
  // Its whole height, whatever the number of lines.
  paragraph->setMinimumHeight(paragraph->heightForWidth(paragraphWidth));
  // The secondary colour as a role, so it follows a change of appearance by itself.
  paragraph->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(paragraph, 0, Qt::AlignHCenter);
  return box;
}

}  // namespace

// The settings and the login model are borrowed, not owned, and must outlive the tour. Just the
// first step's page is built here; go(Step) makes the others.
WelcomeTour::WelcomeTour(bool animates, std::function<void()> onDone, SettingsStore& defaults,
                         LaunchAtLoginModel* launchAtLogin, QWidget* parent, Content::Desktop desktop)
    : QWidget(parent),
      animates_(animates),
      onDone_(std::move(onDone)),
      defaults_(defaults),
      launchAtLogin_(launchAtLogin),
      desktop_(std::move(desktop)) {
  setFixedSize(fixedSize);
  // The footer buttons refuse the focus, so the tour takes it itself and can receive key events.
  setFocusPolicy(Qt::StrongFocus);
  // An absent or broken setting reads on, and is stored as such at once.
  if (!defaults_.value(Content::rememberKey) || !defaults_.value(Content::rememberKey)->is<bool>())
    defaults_.setValue(Content::rememberKey, PropertyValue(true));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(rootSpacing);
  pages_ = new StepPages(stepMotion, this);
  // One holder per step; a step's page is made in it when the step is first shown.
  for (int i = 0; i < Content::stepCount; ++i) {
    // Holders are added in step order, so a page's index equals int(step). makePage() and go(Step)
    // rely on that when they cast.
    auto* holder = new QWidget;
    (new QVBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
    pages_->addPage(holder);
  }
  // The first page has to be made here: go(Step) returns early when asked for the step the tour is
  // already on.
  makePage(step_);
  column->addWidget(pages_, 1);

  auto* footer = new StepFooter(Content::stepCount, dotLook, stepMotion, QStringLiteral("Начать"), this);
  footer->moveBackBesideNext();
  footer->more()->hide();
  skip_ = footer->skip();
  back_ = footer->back();
  next_ = footer->next();
  start_ = footer->finish();
  dots_ = &footer->dots();
  // The dot's index is turned into a step through allSteps, both for its name and when it is
  // picked, so the order of that array must match the order of the holders.
  dots_->makePickable([](int index) { return Content::dotName(Content::allSteps[std::size_t(index)]); });
  column->addWidget(footer);
  // A click then leaves the focus where it was. Otherwise a button that reflect() hides right
  // after its click, such as Next on the way to the last step, would lose the focus to some other
  // widget.
  for (auto* button : {skip_, back_, next_, start_}) button->setFocusPolicy(Qt::NoFocus);
  // Goes through the Escape key's rule, so the button and the key cannot come to differ.
  connect(skip_, &QAbstractButton::clicked, this, [this] { press(Content::Key::escape); });
  connect(back_, &QAbstractButton::clicked, this, [this] { go(-1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { go(1); });
  // Ends the tour without asking onKey(), since reflect() shows this button on the last step
  // alone. An empty callback is allowed and does nothing.
  connect(start_, &QAbstractButton::clicked, this, [this] {
    if (onDone_) onDone_();
  });
  // A pick may jump over several steps; those in between get no page until they are shown
  // themselves.
  connect(dots_, &StepDots::picked, this, [this](int index) { go(Content::allSteps[std::size_t(index)]); });

  // The keys work wherever the focus is in the tour's window.
  const std::pair<QKeySequence, Content::Key> keys[] = {{QKeySequence(Qt::Key_Escape), Content::Key::escape},
                                                        {QKeySequence(Qt::Key_Return), Content::Key::enter},
                                                        {QKeySequence(Qt::Key_Enter), Content::Key::enter},
                                                        {QKeySequence(Qt::Key_Left), Content::Key::left},
                                                        {QKeySequence(Qt::Key_Right), Content::Key::right}};
  for (const auto& [sequence, key] : keys) {
    auto* shortcut = new QShortcut(sequence, this);
    shortcut->setContext(Qt::WindowShortcut);
    // The key is copied into the lambda, because the loop's binding refers to an array that is
    // gone once the constructor returns.
    connect(shortcut, &QShortcut::activated, this, [this, key = key] { press(key); });
  }
  // Needs the four button pointers set above. On the first step it leaves Skip and Next visible
  // and hides Back and Start.
  reflect();
}

// Each model is looked up from `view` and may be absent; its fields then keep the values a new
// Desktop has.
Content::Desktop WelcomeTour::desktopOf(const QWidget* view) {
  Content::Desktop desktop;
  desktop.hasSystemTray = QSystemTrayIcon::isSystemTrayAvailable();
  if (const auto* hotkeys = environmentModel<HotkeysModel>(view)) {
    // Without a usable combination panelKeys is empty, and the first step's paragraph is worded
    // differently.
    const auto combo = GeneralPageContent::controlPanelCombo(hotkeys->bindings(), hotkeys->problems());
    desktop.panelKeys = combo ? std::optional(QString::fromStdString(combo->label())) : std::nullopt;
  }
  const auto* virtualScreens = environmentModel<VirtualScreensModel>(view);
  // An empty reason means available: features() and heading() test the text itself, there is no
  // separate flag. The studio model, if present, shares this reason, so one cause can mark both
  // features as missing.
  if (virtualScreens) desktop.virtualScreensUnavailable = virtualScreens->unavailableReason();
  // The studio needs screen capture for its picture and virtual displays for its tiles.
  if (environmentModel<StudioModel>(view))
    desktop.studioUnavailable = desktop.virtualScreensUnavailable;
  else if (const auto* unavailable = environmentModel<UnavailableFeatures>(view))
    desktop.studioUnavailable = unavailable->screenCapture;
  return desktop;
}

// The switch has a case for each of the seven steps, so `page` is set by the time it is put into
// the holder. A new step needs a case here as well as a holder.
void WelcomeTour::makePage(Step step) {
  auto* holder = pages_->page(int(step));
  // The holder's layout is a child too but not a widget, so a holder without a page counts as
  // empty. Coming back to a step finds its page and keeps it, with its scene and switches.
  if (!holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) return;
  // With motion the scene starts in its picture before the change and the loop carries it on;
  // without motion it starts at 1, the picture after the change.
  const double flag = animatesNow() ? 0 : 1;
  QWidget* page = nullptr;
  switch (step) {
    case Step::panel:
      page = scenePage(step, new PanelScene(flag));
      break;
    case Step::desk:
      page = scenePage(step, new DeskScene(flag));
      break;
    case Step::displays:
      page = scenePage(step, new SlidersScene(flag));
      break;
    case Step::remember:
      page = scenePage(step, new RememberScene(flag));
      break;
    case Step::presets:
      page = scenePage(step, new PresetsScene(flag));
      break;
    case Step::features:
      page = featuresPage();
      break;
    case Step::setup:
      page = setupPage();
      break;
  }
  page->setParent(holder);
  holder->layout()->addWidget(page);
}

// Asked anew at each page and each move, so a change of the reduced-motion setting during the tour
// counts from the next step on.
bool WelcomeTour::animatesNow() const { return animates_ && !AnimationDriver::shared().reducedMotion(); }

// Takes a scene without a parent and hands it to the stage, which owns it with the page.
QWidget* WelcomeTour::scenePage(Step step, TourScene* scene) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(pageSpacing);
  auto* stage = new TourStage(scene, page);
  stage->setFixedHeight(stageHeight);
  column->addWidget(stage);
  column->addWidget(heading(Content::heading(step, desktop_), page));
  column->addStretch(1);
  // Kept in the order the pages are made, not in step order: picking the fourth dot straight after
  // the start gives the panel scene, then the remember scene. An index here is therefore no step
  // number.
  scenes_.push_back(scene);
  // The loop drives the scene through setFlag(), which repaints just the area that moving parts
  // cover before and after the change.
  loops_.push_back(new SceneLoop(*scene, sceneTiming, animates_, [scene](double flag) { scene->setFlag(flag); }));
  return page;
}

QWidget* WelcomeTour::featuresPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(pageSpacing);
  auto* cards = new QWidget(page);
  cards->setFixedHeight(stageHeight);
  auto* row = new QHBoxLayout(cards);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(featureSpacing);
  auto* split = new SplitArt(StudioLayout::three, 1);
  split->setFixedSize(splitSize);
  loops_.push_back(new SceneLoop(*split, sceneTiming, animates_, [split](double flag) { split->setSplit(flag); }));
  // This scene is told itself whether to animate and adds nothing to loops_, so the page
  // contributes one loop, that of the split art.
  auto* ghost = new VirtualScreenScene(VirtualScreenScene::Kind::ghost, animatesNow(), nullptr, ghostScale);
  ghost->setFixedSize(ghost->sizeHint());
  // Paired by index with Content::features(): virtual screens first, the studio second. Changing
  // the order in one place alone would put an illustration over the wrong title.
  QWidget* arts[] = {ghost, split};
  const auto features = Content::features(desktop_);
  // The captions take the same height so the cards line up; a reason this desktop gives for a
  // missing feature is longer than a caption and gets a third line in the narrower card.
  const bool reasons = std::any_of(features.begin(), features.end(), [](const auto& f) { return !f.available; });
  for (std::size_t i = 0; i < features.size(); ++i) {
    auto* card = new QWidget(cards);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(featureInnerSpacing);
    // The stage takes the height that title and caption leave of the row, so a third caption line
    // makes both illustrations' cards lower and not the page longer.
    stack->addWidget(new TourStage(arts[i], card), 1);
    auto* title = label(features[i].title, Panel::systemFont(featureTitlePoints, QFont::DemiBold), card);
    // A feature this desktop lacks reads as such: its title in the secondary colour, its reason under it.
    if (!features[i].available) title->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(title);
    auto* caption = Panel::captionLabel(features[i].caption, card);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setWordWrap(true);
    // One missing feature is enough to give both captions three lines; a height per card would
    // leave the two stages unequal.
    caption->setFixedHeight((reasons ? 3 : 2) * caption->fontMetrics().lineSpacing());
    stack->addWidget(caption);
    stack->setStretch(0, 1);
    // Equal stretch halves the row: (564 − 14) / 2 = 275 points for each card.
    row->addWidget(card, 1);
  }
  column->addWidget(cards);
  column->addWidget(heading(Content::heading(Step::features, desktop_), page));
  column->addStretch(1);
  return page;
}

// Each switch is connected first and given its state at the end by reflectSwitches(), which blocks
// signals, so building the page writes nothing to the settings or the login model.
QWidget* WelcomeTour::setupPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(setupSpacing);
  column->addWidget(new Drawing(QSize(iconSide, iconSide), [](QPainter& painter, const QWidget& icon) {
    AppIcon::paint(painter, QRectF(icon.rect()));
  }), 0, Qt::AlignHCenter);
  column->addWidget(heading(Content::heading(Step::setup, desktop_), page));
  auto* form = new QWidget(page);
  auto* rows = new QVBoxLayout(form);
  rows->setContentsMargins(0, 0, 0, 0);
  // Adds a row with title and caption on the left and the switch on the right, and returns the
  // switch for the caller to connect.
  const auto addRow = [&](const QString& title, const QString& caption) {
    auto* row = new QWidget(form);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new QLabel(title, row));
    auto* description = Panel::captionLabel(caption, row);
    description->setWordWrap(false);
    texts->addWidget(description);
    line->addLayout(texts, 1);
    auto* control = new PanelSwitch(title, row);
    control->setCheckable(true);
    line->addWidget(control, 0, Qt::AlignVCenter);
    rows->addWidget(row);
    return control;
  };
  // Without the model there is no row, and launchSwitch_ stays null.
  if (launchAtLogin_) {
    launchSwitch_ = addRow(Content::launchTitle, Content::launchCaption);
    connect(launchSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
      // Asks the model for a change only when it differs from the state the model already reports.
      if (on != launchAtLogin_->isEnabled()) launchAtLogin_->setEnabled(on);
    });
    // The model has the last word: whatever isEnabled() says after a change of status is what the
    // switch shows, even if the user asked for something else.
    connect(launchAtLogin_, &LaunchAtLoginModel::statusChanged, this, [this] { reflectSwitches(); });
  }
  rememberSwitch_ = addRow(Content::rememberTitle, Content::rememberCaption);
  connect(rememberSwitch_, &QAbstractButton::toggled, this,
          [this](bool on) { defaults_.setValue(Content::rememberKey, PropertyValue(on)); });
  // Follows changes made elsewhere. A notice of the switch's own write finds the switch already in
  // that state and ends there, so the two do not chase each other.
  defaults_.observe(Content::rememberKey, this, [this] { reflectSwitches(); });
  reflectSwitches();
  form->setFixedWidth(fixedSize.width() - 2 * margin);
  column->addWidget(form, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

// Brings the switches in line with the model and the settings. An absent remember setting reads
// on, as in the constructor.
void WelcomeTour::reflectSwitches() {
  const auto set = [](PanelSwitch* control, bool on) {
    if (!control || control->isChecked() == on) return;
    // Without the blocker, setChecked() would emit toggled and the handlers from setupPage() would
    // write the value back to where it was just read.
    const QSignalBlocker quiet(control);
    control->setChecked(on);
  };
  if (launchAtLogin_) set(launchSwitch_, launchAtLogin_->isEnabled());
  set(rememberSwitch_, defaults_.boolValue(Content::rememberKey, true));
}

void WelcomeTour::go(int offset) {
  if (const auto target = Content::moved(step_, offset)) go(*target);
}

// The order matters: the page must be in its holder before the holder becomes current, or an empty
// one would come into view, and reflect() reads the step_ stored at the start. Asking for the
// current step changes nothing.
void WelcomeTour::go(Step to) {
  if (to == step_) return;
  step_ = to;
  makePage(step_);
  pages_->setCurrent(int(step_), animatesNow());
  dots_->setCurrent(int(step_), animatesNow());
  reflect();
}

// Carries out what onKey() decides for the current step and holds no rule of its own. Moves go
// through go(int), which checks the range once more.
void WelcomeTour::press(Content::Key key) {
  switch (Content::onKey(step_, key)) {
    case Content::Outcome::nothing:
      break;
    case Content::Outcome::done:
      if (onDone_) onDone_();
      break;
    case Content::Outcome::back:
      go(-1);
      break;
    case Content::Outcome::forward:
      go(1);
      break;
  }
}

void WelcomeTour::reflect() {
  const auto buttons = Content::buttons(step_);
  skip_->setVisible(buttons.skip);
  back_->setVisible(buttons.back);
  // Next and Start exclude each other, so one of them is visible at each step.
  next_->setVisible(!buttons.start);
  start_->setVisible(buttons.start);
}

// Covers keys that arrive here as plain events. Qt tries shortcuts first and a matching one
// consumes the key, so one press does not move the tour twice.
void WelcomeTour::keyPressEvent(QKeyEvent* event) {
  static const std::pair<int, Content::Key> keys[] = {{Qt::Key_Escape, Content::Key::escape},
                                                      {Qt::Key_Return, Content::Key::enter},
                                                      {Qt::Key_Enter, Content::Key::enter},
                                                      {Qt::Key_Left, Content::Key::left},
                                                      {Qt::Key_Right, Content::Key::right}};
  // A combination such as Ctrl+Left is not the tour's and goes on to the base class, which ignores
  // it so that a parent may handle it.
  for (const auto& [code, key] : keys)
    if (event->key() == code && event->modifiers() == Qt::NoModifier) {
      press(key);
      return;
    }
  QWidget::keyPressEvent(event);
}

}  // namespace tarnivox

#include "WelcomeTour.moc"
