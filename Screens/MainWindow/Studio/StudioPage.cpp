/*
 * Builds the studio's page once as a tree of sections, then brings its changing parts in line with
 * the studio model through one method, reflectModel(). The section builders create the widgets and
 * keep pointers to them; the constructor calls them all before the first refresh, which uses those
 * pointers unchecked. After that, eight model signals lead back to the same refresh. Clicks write
 * to the model and leave the redrawing to its signals. Target tiles are made anew on each refresh,
 * while the map and the notice row are replaced only when their data changes.
 */
#include "Screens/MainWindow/Studio/StudioPage.hpp"

#include <cmath>

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/Studio/StudioAutoStartNoticeRow.hpp"
#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Features/Studio/StudioMainTileMap.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Screens/MainWindow/Studio/StudioAutoStartCard.hpp"
#include "Screens/MainWindow/Studio/StudioPageContent.hpp"
#include "Screens/MainWindow/Studio/StudioPageParts.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

namespace tarnivox {

namespace Content = StudioPageContent;

namespace {

constexpr int targetTileWidth = 150;
constexpr int gridSpacing = 10;
constexpr double targetPictureWidth = 104;
// Shared by the target tiles and the layout cards, so both grids keep the same corners.
constexpr double cardRadius = 14;
constexpr QSizeF cardGlyph{38, 18};
constexpr double cardGlyphSpacing = 2;
constexpr int heroWidth = 620;
// Opacity of target tiles that could be chosen but are locked while the studio is active.
constexpr double disabledOpacity = 0.45;
constexpr double nameShrinkLimit = 0.85;
constexpr double cardShrinkLimit = 0.8;
constexpr double runningSymbolPoints = 15;

// Plain pointers to string literals, which live as long as the program, so the table needs no
// ownership. The bytes are UTF-8 and have to go through QString::fromUtf8().
struct Note {
  const char* title;
  const char* symbol;
  const char* text;
};
// notesSection() makes one chip for each entry, in this order, so a new note needs only a new
// entry here.
constexpr Note noteTable[] = {
    {"Как выйти", "power",
     "Кнопка «Выключить» здесь или переключатель «Студия» в «Пульте». Super+Alt+D открывает «Пульт» откуда угодно. Если "
     "закрыть приложение, всё вернётся как было."},
    {"Запись экрана", "record.circle",
     "Нужно разрешение «Запись экрана»: экраны показываются через запись. На панели задач горит индикатор записи, система "
     "может раз в месяц спрашивать разрешение снова. Запись никуда не сохраняется."},
    {"Курсор", "cursorarrow.motionlines",
     "Пока «Студия» работает, курсор ходит только по её экранам и остальным подключённым, а на сам широкий экран не "
     "заходит."},
    {"Расположение", "rectangle.3.group",
     "Расположение экранов меняется только на время работы, потом возвращается прежнее. Зеркалирование не трогается."},
    {"Автозапуск", "bolt",
     "Включается автоматически, только если включён автозапуск: когда подключается выбранный экран или переходит в "
     "выбранный режим. Если выключить «Студию» вручную, пока экран подключён и в этом режиме, сама она не включится."},
};

// The header's start button: a filled capsule, accent to start, red to stop.
class TintButton : public QAbstractButton {
 public:
  // The class draws itself completely in paintEvent(), so the pointing hand and the font have to
  // be set here; sizeHint() measures with the same font.
  explicit TintButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFont(Panel::systemFont(13, QFont::Medium));
  }
  // Only the colour changes here. The caption and the enabled state are set separately by
  // reflectModel(), from the same button description.
  void setTint(const QColor& tint) {
    tint_ = tint;
    update();
  }
  // Leaves 14 points on either side of the text at a fixed height of 28: a caption 60 wide gives
  // 88×28. The width depends on the text, so the layout must measure again after the caption
  // changes.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 28, 28};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No style draws this button, so the disabled look has to be made here by fading both the
    // capsule and its text.
    if (!isEnabled()) painter.setOpacity(0.45);
    // darker(115) divides the colour's brightness by 1.15 while the button is held: a value of 230
    // becomes 200.
    Panel::fillCapsule(painter, QRectF(rect()), isDown() ? tint_.darker(115) : tint_);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QColor tint_ = Panel::accent();
};

// The orange block that asks for the Screen Recording permission.
class WarningBlock : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is one point wide and centred on the path. Moving the path in by half a point
    // keeps the whole stroke inside the widget; on the bare edge its outer half would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, Panel::withOpacity(Panel::orange(), 0.08));
    painter.strokePath(shape, QPen(Panel::withOpacity(Panel::orange(), 0.25), 1));
  }
};

// One symbol of our table in one colour: the mark beside "Работает".
class SymbolMark : public QWidget {
 public:
  // Keeps the symbol's pointer without copying the text, so the caller must pass a string that
  // outlives the widget, such as a literal.
  SymbolMark(const char* symbol, double points, QColor colour, QWidget* parent)
      : QWidget(parent), symbol_(symbol), points_(points), colour_(std::move(colour)) {
    // Rounds the size up and adds one spare point on each side, so that edge pixels are not
    // clipped: 15 points give a 17×17 widget.
    const int side = int(std::ceil(points)) + 2;
    setFixedSize(side, side);
  }
  const char* symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, symbol_, QRectF(rect()).center(), points_, colour_);
  }

 private:
  const char* symbol_;
  double points_;
  QColor colour_;
};

// The "Зеркало" badge of a display that mirrors another: small secondary text on a faint capsule.
class CapsuleBadge : public QLabel {
 public:
  // The label draws only the text; the capsule behind it comes from paintEvent(). The side margins
  // of 7 keep the text away from the round ends, and the fixed height of 16 matches the resolution
  // line that other tiles show in the same place.
  CapsuleBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFont(Panel::systemFont(10.5, QFont::Medium));
    setForegroundRole(QPalette::PlaceholderText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(7, 0, 7, 0);
    setFixedHeight(16);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(painter, QRectF(rect()), Panel::withOpacity(Panel::primary(palette()), 0.1));
    // QLabel::paintEvent() opens a painter of its own on this widget, and two painters cannot be
    // active on one device. This one must end first, which also puts the text above the capsule.
    painter.end();
    QLabel::paintEvent(event);
  }
};

}  // namespace

// The sections are added in the order they appear on the page. `model` and `opener` are held by
// reference, so they must outlive the page; `connection` and `pictures` may be null.
StudioPage::StudioPage(StudioModel& model, URLOpener& opener, ConnectionModel* connection,
                       const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), model_(model), opener_(opener), connection_(connection), pictures_(pictures) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(alerts());
  column->addWidget(hero());
  column->addWidget(targetSection());
  column->addWidget(layoutSection());
  // Kept as a member only for the accessor: reflectModel() does not touch this card, which gets
  // the model itself.
  autoStart_ = new StudioAutoStartCard(model_, pictures_);
  column->addWidget(new PageSection({QStringLiteral("Автозапуск"), std::nullopt,
                                     QStringLiteral("Подключили выбранный экран — «Студия» уже работает на нём"),
                                     "bolt.fill", TilePalette::tileOrange()},
                                    autoStart_));
  column->addWidget(optionsSection());
  column->addWidget(notesSection());
  column->addStretch(1);
  // header() runs here as an argument, so the badge and the start button exist before the first
  // refresh below.
  scaffold_ = new PageScaffold(QStringLiteral("Студия"), QStringLiteral("Один широкий экран — несколько отдельных"),
                               header(), content, this);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(scaffold_);

  // Every signal leads to the full refresh, so no signal needs to know which widgets depend on it.
  // A new model property shown on this page needs its change signal added to this list.
  for (auto signal : {&StudioModel::stateChanged, &StudioModel::lastErrorChanged, &StudioModel::layoutChanged,
                      &StudioModel::targetsChanged, &StudioModel::targetChanged, &StudioModel::autoStartNoticeChanged,
                      &StudioModel::turnsOffOthersChanged, &StudioModel::limitsTo60HzChanged})
    connect(&model_, signal, this, &StudioPage::reflectModel);
  // The first fill. It has to stay after all builders, because it writes to the widgets they
  // create and also makes the map and the tiles, which no builder does.
  reflectModel();
}

// Builds the badge with both of its marks at once, the spinner and the green check. reflectModel()
// shows one of them at a time, or hides the whole badge.
QWidget* StudioPage::header() {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  badge_ = new QWidget(actions);
  auto* badgeRow = new QHBoxLayout(badge_);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badgeRow->setSpacing(6);
  spinner_ = new WorkingSpinner(badge_);
  badgeRow->addWidget(spinner_);
  runningMark_ = new SymbolMark("checkmark.circle.fill", runningSymbolPoints, Panel::green(), badge_);
  badgeRow->addWidget(runningMark_);
  badgeText_ = new QLabel(badge_);
  // Repaints only this label's BrightText role in green. reflectModel() can then switch between
  // green and secondary text by changing the foreground role, without touching the palette again.
  QPalette green = badgeText_->palette();
  green.setColor(QPalette::BrightText, Panel::green());
  badgeText_->setPalette(green);
  badgeRow->addWidget(badgeText_);
  row->addWidget(badge_);
  auto* start = new TintButton(actions);
  // The choice is made from the model at the moment of the click, not from the caption on the
  // button.
  connect(start, &QAbstractButton::clicked, this, [this] {
    if (model_.isActive()) {
      model_.stop();
    } else {
      // The start runs on by itself; the page shows it only through the state.
      [[maybe_unused]] auto task = model_.start();
    }
  });
  // Stored under its base type because TintButton is local to this file. reflectModel() casts it
  // back with static_cast, so start_ must always point to a TintButton.
  start_ = start;
  row->addWidget(start_);
  return actions;
}

// Holds the rows that come and go above the page. The permission block and the error line are
// permanent and only shown or hidden; the auto-start notice is inserted above them when the model
// has one.
QWidget* StudioPage::alerts() {
  auto* holder = new QWidget;
  alertRows_ = new QVBoxLayout(holder);
  alertRows_->setContentsMargins(0, 0, 0, 12);
  alertRows_->setSpacing(10);

  permission_ = new WarningBlock;
  auto* row = new QHBoxLayout(permission_);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(12);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(6);
  auto* heading = new SymbolCaption(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Нужно разрешение «Запись экрана»"),
                                    permission_);
  heading->setTint(Panel::orange(), Panel::nameFont());
  lines->addWidget(heading);
  for (const char* step : {"1. Разрешите запись экрана в настройках конфиденциальности системы.",
                           "2. Включите Tarnivox.", "3. Перезапустите приложение и включите «Студию» снова."}) {
    QLabel* line = Panel::captionLabel(QString::fromUtf8(step), permission_);
    line->setWordWrap(true);
    lines->addWidget(line);
  }
  row->addLayout(lines, 1);
  auto* open = new PanelChip(QStringLiteral("Открыть настройки"), PanelChip::Kind::plain, permission_);
  connect(open, &QAbstractButton::clicked, this,
          [this] { opener_.open(StudioSection::screenRecordingSettings().toStdString()); });
  row->addWidget(open, 0, Qt::AlignTop);
  open->hide();  // No settings page of this desktop grants screen recording: nothing to open.
  permissionButton_ = open;
  alertRows_->addWidget(permission_);

  // The model's text as it stands: plain text, never markup.
  error_ = new SymbolCaption(QStringLiteral("exclamationmark.octagon.fill"), QString(), holder);
  error_->setTint(Panel::red(), Panel::captionFont());
  alertRows_->addWidget(error_);
  return holder;
}

// Only the text is made here. The map needs the target's size, so reflectModel() appends it below
// the text and later replaces it in the same column.
QWidget* StudioPage::hero() {
  auto* holder = new QWidget;
  heroColumn_ = new QVBoxLayout(holder);
  heroColumn_->setContentsMargins(0, 0, 0, 14);
  heroColumn_->setSpacing(12);
  auto* text = new QLabel(
      QStringLiteral("Широкий экран делится на 2, 3 или 4 отдельных экрана: у каждого своя панель задач и рабочие столы, окна "
                     "разворачиваются на свой экран, курсор переходит между ними. Нажмите на экран, чтобы сделать его "
                     "основным."),
      holder);
  text->setWordWrap(true);
  text->setFont(Panel::systemFont(13));
  text->setMaximumWidth(heroWidth);
  text->setForegroundRole(QPalette::PlaceholderText);
  heroColumn_->addWidget(text);
  return holder;
}

// Makes the empty frame of the section: the warning line and the flow that rebuildTargets() fills.
QWidget* StudioPage::targetSection() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gridSpacing);
  noTarget_ = new SymbolCaption(
      QStringLiteral("exclamationmark.triangle.fill"),
      QStringLiteral("Нет подходящего экрана: нужен физический монитор, который не зеркалирует другой."), content);
  noTarget_->setTint(Panel::orange(), Panel::captionFont());
  column->addWidget(noTarget_);
  tileHost_ = new QWidget(content);
  tiles_ = new FlowLayout(gridSpacing, tileHost_);
  tiles_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(tileHost_);
  return new PageSection({QStringLiteral("Экран"), QStringLiteral("Какой экран поделить"), std::nullopt, "display",
                          TilePalette::tileBlue()},
                         content);
}

// Makes one card for each layout and stores cards and captions in two parallel lists. Their order
// is that of StudioLayout::allCases, and reflectModel() relies on it to find the layout of a card
// by index.
QWidget* StudioPage::layoutSection() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  for (const StudioLayout layout : StudioLayout::allCases) {
    auto* card = new StudioCardButton(cardRadius, true, content);
    card->setAccessibleName(StudioSection::name(layout));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(10);
    auto* glyph = new StudioLayoutGlyph(layout, cardGlyph, cardGlyphSpacing, card);
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new ShrinkingLabel(StudioSection::name(layout), cardShrinkLimit, Qt::ElideRight, card);
    title->setFont(Panel::nameFont());
    texts->addWidget(title);
    // Empty for now: the sizes depend on the target, so reflectModel() writes this text.
    auto* caption = new ShrinkingLabel(QString(), cardShrinkLimit, Qt::ElideRight, card);
    Panel::styleAsCaption(*caption);
    texts->addWidget(caption);
    // Three cards share a narrow page: their texts give way (shrunk, then cut with "…") rather
    // than widen the page.
    for (QLabel* text : {title, caption}) text->setMinimumWidth(1);
    // The card itself must also be allowed to shrink; otherwise its own minimum would hold the
    // page wide even though its labels give way.
    card->setMinimumWidth(1);
    line->addLayout(texts, 1);
    // The layout is captured by value, since the loop variable is gone by the time of a click.
    connect(card, &QAbstractButton::clicked, this, [this, layout] { model_.setLayout(layout); });
    // Equal stretch for each card shares the row's width evenly.
    row->addWidget(card, 1);
    layoutCards_.push_back(card);
    layoutCaptions_.push_back(caption);
  }
  column->addLayout(row);
  fallbackNote_ = Panel::captionLabel(QString::fromUtf8(Content::fallbackNote), content);
  column->addWidget(fallbackNote_);
  return new PageSection({QStringLiteral("Раскладка"), QStringLiteral("Сколько экранов получится и какого размера"),
                          std::nullopt, "rectangle.split.3x1", TilePalette::tileIndigo()},
                         content);
}

// Both switches write straight to the model. Which rows are shown, and whether the section appears
// at all, is decided in reflectModel().
QWidget* StudioPage::optionsSection() {
  auto* group = new RowGroup;
  turnOffSwitch_ = new RowSwitch(QStringLiteral("Выключать остальные экраны"),
                                 [this](bool on) { model_.setTurnsOffOthers(on); });
  turnOffRow_ = new SettingRow(QStringLiteral("Выключать остальные экраны"), QStringLiteral("Пока «Студия» работает"),
                               "laptopcomputer.slash", TilePalette::tileBlue(), turnOffSwitch_);
  turnOffRow_->setToolTip(QStringLiteral("Пока «Студия» работает, другие экраны (например, экран ноутбука) выключены. "
                                         "Выключили «Студию» или отсоединили её экран — включатся снова"));
  group->addRow(turnOffRow_);
  rateSwitch_ = new RowSwitch(QStringLiteral("Экономный режим: 60 Гц"), [this](bool on) { model_.setLimitsTo60Hz(on); });
  // The blank caption is a placeholder that reflectModel() replaces through caption(), as the text
  // depends on the target's refresh rate.
  rateRow_ = new SettingRow(QStringLiteral("Экономный режим: 60 Гц"), QStringLiteral(" "), "leaf.fill",
                            TilePalette::tileGreen(), rateSwitch_);
  group->addRow(rateRow_);
  options_ = new PageSection({QStringLiteral("Дополнительно"), std::nullopt, std::nullopt, "slider.horizontal.3",
                              TilePalette::tileGray()},
                             group);
  return options_;
}

QWidget* StudioPage::notesSection() {
  auto* content = new QWidget;
  auto* flow = new FlowLayout(6, content);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const Note& note : noteTable) {
    auto* chip = new StudioNoteChip(QString::fromUtf8(note.title), QString::fromUtf8(note.symbol),
                                    QString::fromUtf8(note.text), content);
    flow->addWidget(chip);
    notes_.push_back(chip);
  }
  return new PageSection({QStringLiteral("Подробнее"), std::nullopt, std::nullopt, "info", TilePalette::tileGray()},
                         content);
}

// Reads the tiles from the flow instead of keeping a second list, so the result matches what the
// last rebuild placed there. The pointers are good only until the next refresh, which replaces the
// tiles.
QList<StudioCardButton*> StudioPage::targetTiles() const {
  QList<StudioCardButton*> tiles;
  for (int i = 0; i < tiles_->count(); ++i)
    if (auto* tile = qobject_cast<StudioCardButton*>(tiles_->itemAt(i)->widget())) tiles.push_back(tile);
  return tiles;
}

// Throws all tiles away and makes them again from the model, so a tile never has to be updated in
// place. A pointer to a tile must not be kept across a refresh.
void StudioPage::rebuildTargets() {
  removeAllWidgets(*tiles_);
  const auto target = model_.target();
  const bool active = model_.isActive();
  for (const auto& tile : Content::targetTiles(model_.availableTargets(), model_.connected(),
                                                target ? std::optional(target->id()) : std::nullopt)) {
    auto* card = new StudioCardButton(cardRadius, true, tileHost_);
    card->setObjectName(QStringLiteral("targetTile"));
    card->setFixedWidth(targetTileWidth);
    card->setAccessibleName(QString::fromStdString(tile.display.name()));
    // Must come before setChecked(), which does nothing on a button that is not checkable.
    card->setCheckable(true);
    card->setChecked(tile.selected);
    card->setSelected(tile.selected);
    auto* column = new QVBoxLayout(card);
    // The picture widget brings its own margin for the mark, so that much is taken off the padding
    // at the top and sides, leaving 12 around the picture itself. The bottom borders on text and
    // keeps the full 12.
    column->setContentsMargins(12 - StudioMarkedPicture::margin, 12 - StudioMarkedPicture::margin, 12 - StudioMarkedPicture::margin, 12);
    column->setSpacing(6);
    auto* thumbnail = new DisplayThumbnail(tile.display.id(), targetPictureWidth, pictures_);
    if (!tile.selectable) greyOut(*thumbnail);
    auto* picture = new StudioMarkedPicture(thumbnail, StudioMarkedPicture::Mark::checkOnly, false, card);
    picture->setOn(tile.selected);
    // The mark's room above the picture comes out of the card's padding.
    column->addWidget(picture, 0, Qt::AlignHCenter);
    // A long name shrinks a little, then loses its middle.
    auto* name = new ShrinkingLabel(QString::fromStdString(tile.display.name()), nameShrinkLimit, Qt::ElideMiddle, card);
    name->setFont(Panel::nameFont());
    name->setAlignment(Qt::AlignCenter);
    if (!tile.selectable) name->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(name);
    // The last line is either the mirror badge or the resolution, such as 5120×1440, both 16 high
    // so that tiles line up. A selectable display without a current mode gets neither.
    if (!tile.selectable) {
      column->addWidget(new CapsuleBadge(QStringLiteral("Зеркало"), card), 0, Qt::AlignHCenter);
    } else if (const auto& mode = tile.display.currentMode()) {
      auto* line = Panel::captionLabel(QStringLiteral("%1×%2").arg(mode->pixelWidth).arg(mode->pixelHeight), card);
      line->setAlignment(Qt::AlignCenter);
      line->setFixedHeight(16);
      column->addWidget(line);
    }
    if (tile.selectable) {
      connect(card, &QAbstractButton::clicked, this, [this, card, display = tile.display] {
        // The click has already toggled the check by itself. Putting it back to the selected state
        // first leaves the decision to the model, whose change signal rebuilds the tiles. It has
        // to precede select(), because that rebuild replaces this card.
        card->setChecked(card->isSelected());
        model_.select(display);
      });
      // The target cannot be changed while the studio is active; the tiles unlock with the refresh
      // that follows the stop.
      card->setEnabled(!active);
      if (active) {
        // A tile that cannot be chosen now is faded, its picture and texts alike.
        auto* fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(disabledOpacity);
        card->setGraphicsEffect(fade);
      }
    } else {
      // A mirroring display stays enabled but has no click handler. The tooltip and the accessible
      // description say why it cannot be chosen, and the plain arrow cursor does not promise a
      // click.
      card->setToolTip(QString::fromUtf8(Content::mirrorHelp));
      card->setAccessibleDescription(QString::fromUtf8(Content::mirrorHelp));
      card->setCursor(Qt::ArrowCursor);
      // Also clears the check set above, so this tile does not act as a toggle when pressed.
      card->setCheckable(false);
    }
    tiles_->addWidget(card);
  }
  // Goes by the targets the model offers, not by the number of tiles: greyed tiles alone do not
  // hide the warning.
  noTarget_->setVisible(model_.availableTargets().empty());
}

// Reads the whole model and writes every part that depends on it, so it can run after any change
// and in any number. Parts that would lose something by being remade, the notice row and the map,
// are compared with the model first.
void StudioPage::reflectModel() {
  using State = StudioModel::State;
  const State state = model_.state();
  const bool active = model_.isActive();
  const auto target = model_.target();
  const auto sizes = Content::target(model_.targetMode());

  badge_->setVisible(state == State::starting || state == State::running);
  spinner_->setVisible(state == State::starting);
  spinner_->setSpinning(state == State::starting);
  runningMark_->setVisible(state == State::running);
  // The text for "starting" also covers all the other states, where it is not seen because the
  // badge is hidden.
  badgeText_->setText(state == State::running ? QStringLiteral("Работает") : QStringLiteral("Запускается…"));
  badgeText_->setFont(state == State::running ? Panel::nameFont() : Panel::captionFont());
  badgeText_->setForegroundRole(state == State::running ? QPalette::BrightText : QPalette::PlaceholderText);
  const auto button = Content::startButton(active, target.has_value());
  start_->setText(button.title);
  // Red and accent follow the description from startButton(), so the colour agrees with the
  // caption set just above.
  static_cast<TintButton*>(start_)->setTint(button.destructive ? Panel::red() : Panel::accent());
  start_->setEnabled(button.enabled);
  start_->updateGeometry();

  const auto& notice = model_.autoStartNotice();
  // Drops the row when the notice is gone or differs; the next block then makes a new one if
  // needed. From notice A to B both blocks run, from A to none only this one, and from A to A
  // neither, so the existing row stays.
  if (noticeRow_ && (!notice || noticeRow_->notice() != *notice)) {
    alertRows_->removeWidget(noticeRow_);
    noticeRow_->hide();
    // Deletion waits for the event loop, so a refresh that started inside this row does not
    // destroy it in the middle of its own call. Hiding it first takes it off the screen at once.
    noticeRow_->deleteLater();
    noticeRow_ = nullptr;
  }
  if (notice && !noticeRow_) {
    noticeRow_ = new StudioAutoStartNoticeRow(*notice, model_, opener_);
    // Index 0 keeps the notice above the permission block and the error line, whatever is visible.
    alertRows_->insertWidget(0, noticeRow_);
  }
  permission_->setVisible(state == State::needsPermission);
  error_->setVisible(model_.lastError().has_value());
  error_->setText(model_.lastError().value_or(QString()));

  const std::pair<Size, double> mapTarget{sizes.canvas, sizes.scale};
  // The map is remade only when the canvas or the scale changes; a change of layout or state alone
  // keeps it. mapTarget_ starts empty and so differs from any value, which makes the first call
  // build the map.
  if (mapTarget_ != mapTarget) {
    mapTarget_ = mapTarget;
    if (map_) {
      heroColumn_->removeWidget(map_);
      map_->hide();
      map_->deleteLater();
    }
    map_ = new StudioMainTileMap(model_, sizes.canvas, sizes.scale);
    heroColumn_->addWidget(map_);
  }
  rebuildTargets();
  for (int i = 0; i < layoutCards_.size(); ++i) {
    // Index i means the same layout here as in layoutSection(), because both go through allCases
    // in order.
    const StudioLayout layout = StudioLayout::allCases[std::size_t(i)];
    layoutCards_[i]->setSelected(model_.layout() == layout);
    layoutCards_[i]->setCheckable(true);
    layoutCards_[i]->setChecked(model_.layout() == layout);
    // Like the target, the layout is locked while the studio is active.
    layoutCards_[i]->setEnabled(!active);
    layoutCaptions_[i]->setText(Content::layoutCaption(layout, sizes));
    // Found by type among the card's children, so each card must keep the glyph that
    // layoutSection() gave it: the result is used without a null check.
    auto* glyph = layoutCards_[i]->findChild<StudioLayoutGlyph*>();
    glyph->setForegroundRole(QPalette::PlaceholderText);
    glyph->setTint(model_.layout() == layout ? std::optional(Panel::accent()) : std::nullopt);
  }
  // Shown when the sizes on the cards come from the fallback and not from a real target mode.
  fallbackNote_->setVisible(sizes.isFallback);

  // Without a connection model, or where it reports no support, the row is hidden. The null check
  // has to come first.
  const bool turnOff = connection_ && connection_->isSupported();
  const auto rate = Content::rateRow(sizes.refreshRate, model_.limitsTo60Hz());
  turnOffRow_->setVisible(turnOff);
  turnOffSwitch_->setOn(model_.turnsOffOthers());
  rateRow_->setVisible(rate.shown);
  rateRow_->caption()->setText(rate.caption);
  rateRow_->setToolTip(rate.help);
  rateSwitch_->setOn(model_.limitsTo60Hz());
  // The rate is fixed while the studio is active. The switch for the other displays has no such
  // lock and can be changed at any time.
  rateSwitch_->setEnabled(!active);
  // With both rows hidden the section would be a bare heading, so it disappears as a whole.
  options_->setVisible(turnOff || rate.shown);
}

}  // namespace tarnivox
