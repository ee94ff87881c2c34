/*
 * Shows a page with a command field, the runs made from it and the application's log. ConsoleModel
 * holds the state: the field, the level buttons and the history keys call into it, and its signals
 * come back through two list models and reflectModel(). The list models turn the order round, and
 * two delegates paint their rows. Row heights and painted text both come from
 * ConsoleContent::wrappedLines(), so the two must use the same font and width. The log is watched
 * just while the page is shown.
 */
#include "Screens/MainWindow/Console/ConsolePage.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include "Screens/MainWindow/PageColumn.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"

namespace tarnivox {

namespace ConsoleContent {

// Turns a run into its text and look. A run without a reply is still going and has no text; status
// 0 gives the primary look and another status the failure look. A command that succeeds without
// output reads "Готово", so its row is not left blank.
Reply reply(const ConsoleModel::Run& run) {
  if (!run.reply) return {{}, Reply::Look::running};
  const auto look = run.reply->status == 0 ? Reply::Look::primary : Reply::Look::failure;
  if (run.reply->text.empty()) return {QStringLiteral("Готово"), look};
  return {QString::fromStdString(run.reply->text), look};
}

QString prompt(const ConsoleModel::Run& run) { return QStringLiteral("› ") + QString::fromStdString(run.line); }

// The choices of the level picker, each with the lowest level it lets through. The levels info and
// fault have no segment of their own.
const std::vector<Segment>& segments() {
  static const std::vector<Segment> segments{{QStringLiteral("Все"), LogLevel::debug},
                                             {QStringLiteral("Notice и выше"), LogLevel::notice},
                                             {QStringLiteral("Ошибки"), LogLevel::error}};
  return segments;
}

// The switch has no default branch, so a compiler that checks enums can point out a level added
// later. The return after it covers a value outside the enum.
LevelLook levelLook(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
    case LogLevel::info: return LevelLook::secondary;
    case LogLevel::notice: return LevelLook::primary;
    case LogLevel::error: return LevelLook::orange;
    case LogLevel::fault: return LevelLook::red;
  }
  return LevelLook::primary;
}

// A failed read comes first: the page then says so even if records from an earlier read are still
// there.
LogState logState(const ConsoleModel& model) {
  if (model.readFailed()) return LogState::readFailed;
  return model.visibleEntries().empty() ? LogState::empty : LogState::entries;
}

// Breaks text into the lines that are drawn, at word boundaries or, for a word wider than the row,
// inside it. The count of lines gives a row its height, so sizing and painting have to call this
// with equal arguments. Empty text still gives one empty line.
QStringList wrappedLines(const QString& text, const QFont& font, double width) {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // QTextLayout does not break at a newline character, so the text is split there first: "a\n\nb"
  // gives the three lines "a", "" and "b".
  for (const auto& paragraph : text.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      // An empty paragraph is kept, so that it takes up a line's height.
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // At least 1, so that a view not yet given a width still gets a valid layout.
      line.setLineWidth(std::max(1.0, width));
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace ConsoleContent

namespace {

// The padding of a settings row, so the runs line up with other rows in a RowGroup.
constexpr int rowHorizontal = SettingRow::horizontalPadding;
constexpr int rowVertical = SettingRow::verticalPadding;
constexpr int runLineSpacing = 4;
constexpr int entrySpacing = 3;
constexpr int entryColumnSpacing = 8;
// The level and category columns have fixed widths, so messages start at the same place in the
// rows whatever these two say.
constexpr int levelWidth = 46;
constexpr int categoryWidth = 110;
constexpr int cardPadding = 12;
constexpr double spinnerPoints = 10;

// Lines one under the other from the rectangle's top left.
void drawLines(QPainter& painter, const QRectF& rect, const QStringList& lines) {
  const QFontMetricsF metrics(painter.font());
  double top = rect.top();
  for (const auto& line : lines) {
    painter.drawText(QRectF(rect.left(), top, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
    top += metrics.lineSpacing();
  }
}

// The width a row is laid out at: the asked one when the view measures itself for a width,
// else the view's own.
int width(const QStyleOptionViewItem& option, const QWidget* view) {
  // GrowingListView::heightForWidth() asks about a width the view may not have yet and passes it
  // in the option's rectangle.
  if (option.rect.width() > 0) return option.rect.width();
  return view ? view->width() : 0;
}

// A run: "› line" in the secondary colour, then the reply, "Готово" or a progress mark.
class RunDelegate : public QStyledItemDelegate {
 public:
  // The view is the delegate's parent and deletes it, so view_ stays valid for the delegate's
  // life. runs_ is borrowed and must outlive the painting.
  RunDelegate(const ConsoleRunsModel& runs, QWidget* view) : QStyledItemDelegate(view), runs_(runs), view_(view) {}

  // Adds up what paint() draws: padding, one line for the command, a gap, then the reply. With a
  // line height of 14, a line spacing of 15 and a reply of three lines, that is 14 + 4 + 45 = 63
  // plus the padding above and below.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& run = runs_.run(index.row());
    const QFontMetricsF metrics(font());
    const int rowWidth = width(option, view_);
    const double textWidth = std::max(1, rowWidth - 2 * rowHorizontal);
    double height = rowVertical * 2 + metrics.height() + runLineSpacing;
    const auto reply = ConsoleContent::reply(run);
    height += reply.look == ConsoleContent::Reply::Look::running
                  ? std::max(metrics.height(), spinnerPoints)
                  : ConsoleContent::wrappedLines(reply.text, font(), textWidth).size() * metrics.lineSpacing();
    // Rounded up, since a fraction dropped here would cut the last line; short runs still get the
    // height of a settings row.
    return {rowWidth, std::max(SettingRow::minimumHeight, int(std::ceil(height)))};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& run = runs_.run(index.row());
    const QPalette& palette = view_->palette();
    // The view paints its rows with one painter, so the pen, font and render hint changed here are
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    // The divider belongs to the top of a row and the first row has none, so lines appear between
    // rows and not around them.
    if (index.row() > 0)
      painter->fillRect(QRectF(row.left() + RowGroup::dividerInset, row.top(), row.width() - RowGroup::dividerInset, 1),
                        Panel::withOpacity(Panel::primary(palette), RowGroup::dividerOpacity));
    // Filled before the text, which would otherwise be covered.
    if (option.state & QStyle::State_Selected) painter->fillRect(row, PageStyle::hover(palette));
    painter->setFont(font());
    const QFontMetricsF metrics(font());
    const QRectF text = row.adjusted(rowHorizontal, rowVertical, -rowHorizontal, -rowVertical);
    painter->setPen(Panel::secondary(palette));
    // The command is cut with an ellipsis and does not wrap, because sizeHint() counts a single
    // line for it.
    painter->drawText(QRectF(text.left(), text.top(), text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(ConsoleContent::prompt(run), Qt::ElideRight, text.width()));
    const QRectF second(text.left(), text.top() + metrics.height() + runLineSpacing, text.width(),
                        text.bottom() - (text.top() + metrics.height() + runLineSpacing));
    const auto reply = ConsoleContent::reply(run);
    if (reply.look == ConsoleContent::Reply::Look::running) {
      // A ring with a gap: the command has not answered yet.
      painter->setPen(QPen(Panel::secondary(palette), 1.5, Qt::SolidLine, Qt::RoundCap));
      // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
      // starts at twelve o'clock and sweeps 270 degrees, which leaves the upper right quarter
      // open.
      painter->drawArc(QRectF(second.left() + 1, second.top() + 1, spinnerPoints, spinnerPoints), 90 * 16, 270 * 16);
    } else {
      painter->setPen(reply.look == ConsoleContent::Reply::Look::failure ? Panel::red() : Panel::primary(palette));
      // This width is the row less its padding on both sides, the same that sizeHint() wraps at;
      // another width could give more lines than the row has room for.
      drawLines(*painter, second, ConsoleContent::wrappedLines(reply.text, font(), second.width()));
    }
    painter->restore();
  }

  // Static and public because ConsolePage::replyLines() wraps with it as well.
  static QFont font() { return monospacedFont(ConsolePage::runPoints); }

 private:
  const ConsoleRunsModel& runs_;
  const QWidget* view_;
};

// A record: time, level, category and the message, which wraps.
class EntryDelegate : public QStyledItemDelegate {
 public:
  EntryDelegate(const ConsoleEntriesModel& entries, QWidget* view)
      : QStyledItemDelegate(view), entries_(entries), view_(view) {}

  // The height follows the wrapped message alone, as the other columns take one line. A row also
  // carries the gap to the next one, so the last row has none.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& entry = entries_.entry(index.row());
    const QFontMetricsF metrics(font());
    const int rowWidth = width(option, view_);
    // What is left of the row after the fixed columns, kept at 1 or more when the view is narrower
    // than they are.
    const double messageWidth = std::max(1.0, rowWidth - messageLeft(metrics));
    const double height =
        ConsoleContent::wrappedLines(QString::fromStdString(entry.message), font(), messageWidth).size() *
        metrics.lineSpacing();
    const int spacing = index.row() + 1 < entries_.rowCount() ? entrySpacing : 0;
    return {rowWidth, int(std::ceil(std::max(height, metrics.height()))) + spacing};
  }

  // Walks x from column to column. The offsets have to add up to messageLeft(), on which the
  // measured height rests.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& entry = entries_.entry(index.row());
    const QPalette& palette = view_->palette();
    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, PageStyle::hover(palette));
    painter->setFont(font());
    const QFontMetricsF metrics(font());
    const QRectF row(option.rect);
    const double line = metrics.height();
    double x = row.left();
    const auto time = QString::fromStdString(entry.time());
    painter->setPen(Panel::secondary(palette));
    painter->drawText(QRectF(x, row.top(), metrics.horizontalAdvance(time), line), Qt::AlignLeft | Qt::AlignTop, time);
    // Measured from the actual time, while messageLeft() measures twelve sample characters. In a
    // monospaced font the two agree as long as a time has that same length.
    x += metrics.horizontalAdvance(time) + entryColumnSpacing;
    painter->setPen(levelColour(entry.level, palette));
    const auto level = logLevelName(entry.level);
    // The name is passed with its length, so it need not end in a null character.
    painter->drawText(QRectF(x, row.top(), levelWidth, line), Qt::AlignLeft | Qt::AlignTop,
                      QString::fromUtf8(level.data(), qsizetype(level.size())));
    x += levelWidth + entryColumnSpacing;
    painter->setPen(Panel::secondary(palette));
    // Cut to its column, so a long category does not run into the message.
    painter->drawText(QRectF(x, row.top(), categoryWidth, line), Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(QString::fromStdString(entry.category), Qt::ElideRight, categoryWidth));
    x += categoryWidth + entryColumnSpacing;
    painter->setPen(Panel::primary(palette));
    const QRectF message(x, row.top(), row.right() - x, row.height());
    drawLines(*painter, message, ConsoleContent::wrappedLines(QString::fromStdString(entry.message), font(), message.width()));
    painter->restore();
  }

  static QFont font() { return monospacedFont(ConsolePage::entryPoints); }

  // Where a record's message starts: after the time, the level and the category.
  static double messageLeft(const QFontMetricsF& metrics) {
    // With characters 7 wide this is 12 × 7 + 46 + 110 + 3 × 8 = 264. ConsolePage::messageWidth()
    // takes the same amount off the view's width.
    return metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + levelWidth + categoryWidth + 3 * entryColumnSpacing;
  }

 private:
  // levelLook() makes the choice without a palette; the colour is looked up at painting time, so
  // it follows the view's current palette.
  static QColor levelColour(LogLevel level, const QPalette& palette) {
    switch (ConsoleContent::levelLook(level)) {
      case ConsoleContent::LevelLook::secondary: return Panel::secondary(palette);
      case ConsoleContent::LevelLook::primary: return Panel::primary(palette);
      case ConsoleContent::LevelLook::orange: return Panel::orange();
      case ConsoleContent::LevelLook::red: return Panel::red();
    }
    return Panel::primary(palette);
  }

  const ConsoleEntriesModel& entries_;
  const QWidget* view_;
};

// The card the records sit on: the page's card fill, no outline.
class EntriesCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), PageStyle::cornerRadius, PageStyle::cornerRadius);
    painter.fillPath(card, PageStyle::card(palette()));
  }
};

}  // namespace

// Rows are read straight from the console model, so there is nothing to copy. The whole list is
// reset on a change, because in reversed order a run added at the end moves the rows of the
// others. A reset also clears the selection.
ConsoleRunsModel::ConsoleRunsModel(const ConsoleModel& model, QObject* parent) : QAbstractListModel(parent), model_(model) {
  connect(&model, &ConsoleModel::runsChanged, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

// A flat list: a valid parent is a row, and rows have no children.
int ConsoleRunsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(model_.runs().size());
}

// Row 0 is the last run of the model: of three runs, row 0 is index 2 and row 2 is index 0. The
// row must be below rowCount(), and the reference must not be kept past a change of the runs.
const ConsoleModel::Run& ConsoleRunsModel::run(int row) const { return model_.runs()[model_.runs().size() - 1 - row]; }

// The delegate paints from run() and does not use this text. It serves copying, which takes the
// display text, and accessibility: the command on one line and the reply below it.
QVariant ConsoleRunsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const auto& shown = run(index.row());
  const auto reply = ConsoleContent::reply(shown);
  return ConsoleContent::prompt(shown) + QLatin1Char('\n') + reply.text;
}

// Unlike the runs, the records are copied, since they are a filtered selection that depends on the
// minimum level as well as on the log. Both signals therefore lead to reload().
ConsoleEntriesModel::ConsoleEntriesModel(const ConsoleModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {
  connect(&model, &ConsoleModel::entriesChanged, this, &ConsoleEntriesModel::reload);
  connect(&model, &ConsoleModel::minimumLevelChanged, this, &ConsoleEntriesModel::reload);
  visible_ = model.visibleEntries();
  std::reverse(visible_.begin(), visible_.end());
}

// The copy is replaced between the two reset calls, so a view does not see rows of the old list
// with the new count.
void ConsoleEntriesModel::reload() {
  beginResetModel();
  visible_ = model_.visibleEntries();
  std::reverse(visible_.begin(), visible_.end());
  endResetModel();
}

int ConsoleEntriesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(visible_.size()); }

// The row is not checked here; data() checks before it calls, and other callers must stay below
// rowCount(). The reference lasts until the next reload().
const LogEntry& ConsoleEntriesModel::entry(int row) const { return visible_[std::size_t(row)]; }

QVariant ConsoleEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return QString::fromStdString(entry(index.row()).line());
}

// A list as tall as its rows, which is why both of its scroll bars are off and its background lets
// the surface below show through.
GrowingListView::GrowingListView(QWidget* parent) : QListView(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setResizeMode(QListView::Adjust);
  // Rows wrap to different heights; with uniform sizes the view would take one row's height for
  // the others.
  setUniformItemSizes(false);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Makes a layout ask heightForWidth() for the height; without this flag it would go by
  // sizeHint() alone.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Asks the delegate about each row at the given width and adds the heights: rows of 20, 35 and 20
// give 75. The work grows with the number of rows, as the text is wrapped anew on each call.
int GrowingListView::heightForWidth(int width) const {
  // A list without a model has no rows to measure.
  if (!model() || !itemDelegate()) return 0;
  int height = 0;
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, width, 0);
  for (int row = 0; row < model()->rowCount(); ++row)
    height += itemDelegate()->sizeHint(option, model()->index(row, 0)).height();
  return height;
}

QSize GrowingListView::sizeHint() const { return {QListView::sizeHint().width(), heightForWidth(width())}; }

// The new height has to reach the layout around the view, and the rows have to be placed again
// inside it. The page calls this after a change of the rows.
void GrowingListView::rowsChanged() {
  updateGeometry();
  doItemsLayout();
}

// A change of height alone is ignored. It is usually the answer of the layout to rowsChanged(),
// and reacting to it would lay out the rows a second time for nothing.
void GrowingListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Rows wrap, so their heights follow the width.
  if (event->oldSize().width() != event->size().width()) rowsChanged();
}

void GrowingListView::keyPressEvent(QKeyEvent* event) {
  // Handled here and not passed on, because the base view would copy just the current row and not
  // the whole selection.
  if (event->matches(QKeySequence::Copy)) {
    auto indexes = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList{};
    // The selection model promises no order, so the rows are sorted to be copied as they appear on
    // the page.
    std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const auto& index : indexes) lines << index.data().toString();
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    return;
  }
  QListView::keyPressEvent(event);
}

// Widgets created here without a parent get one when they enter a layout, and the list models
// belong to the page. The console model is borrowed and must outlive the page, whose destructor
// still calls it.
ConsolePage::ConsolePage(ConsoleModel& model, Clock& clock, QWidget* parent)
    : QWidget(parent),
      model_(model),
      field_(new QLineEdit),
      runsGroup_(new RowGroup),
      runsView_(new GrowingListView),
      runs_(new ConsoleRunsModel(model, this)),
      levels_(new QButtonGroup(this)),
      copy_(new CopyButton(QStringLiteral("Скопировать"), QStringLiteral("Скопировать"),
                           [&model] { return QString::fromStdString(model.copyText()); }, clock)),
      readFailed_(Panel::captionLabel(QStringLiteral("Не удалось прочитать журнал"))),
      empty_(Panel::captionLabel(QStringLiteral("Пока пусто"))),
      entriesCard_(new EntriesCard),
      entriesView_(new GrowingListView),
      entries_(new ConsoleEntriesModel(model, this)) {
  setAccessibleName(QStringLiteral("Консоль"));
  field_->setAccessibleName(QStringLiteral("Команда"));
  field_->setPlaceholderText(QStringLiteral("Команда tvx: help, list, brightness up…"));
  field_->setFont(monospacedFont(fieldPoints));
  // The filter sees key presses before the field does, which eventFilter() needs for the history
  // keys.
  field_->installEventFilter(this);
  runsView_->setModel(runs_);
  runsView_->setItemDelegate(new RunDelegate(*runs_, runsView_));
  runsView_->setAccessibleName(QStringLiteral("Команды"));
  runsGroup_->addRow(runsView_);

  auto* commands = pageColumn({field_, runsGroup_}, 8);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setForegroundRole(QPalette::PlaceholderText);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("Журнал"));
  heading->setFont(Panel::systemFont(14, QFont::DemiBold));
  header->addWidget(heading);
  header->addStretch(1);
  auto* picker = new QWidget;
  picker->setAccessibleName(QStringLiteral("Уровень"));
  auto* segments = new QHBoxLayout(picker);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  for (const auto& segment : ConsoleContent::segments()) {
    auto* button = new QPushButton(segment.title);
    button->setCheckable(true);
    button->setFont(Panel::systemFont(12));
    // The button's id is the number of its level. A click hands it back, and reflectModel() and
    // segment() find the button by it.
    levels_->addButton(button, int(segment.level));
    segments->addWidget(button);
  }
  // idClicked comes from a click and not from setChecked(), so the check mark set in
  // reflectModel() does not write the level back to the model.
  connect(levels_, &QButtonGroup::idClicked, this, [this](int level) {
    if (const auto chosen = logLevelFromRawValue(level)) model_.setMinimumLevel(*chosen);
  });
  header->addWidget(picker);
  header->addWidget(copy_);

  entriesView_->setModel(entries_);
  entriesView_->setItemDelegate(new EntryDelegate(*entries_, entriesView_));
  entriesView_->setAccessibleName(QStringLiteral("Журнал"));
  auto* cardLayout = new QVBoxLayout(entriesCard_);
  cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
  cardLayout->addWidget(entriesView_);

  auto* log = new QWidget;
  auto* logLayout = new QVBoxLayout(log);
  logLayout->setContentsMargins(0, 0, 0, 0);
  logLayout->setSpacing(8);
  logLayout->addWidget(divider);
  logLayout->addSpacing(10 - logLayout->spacing() + 8);
  logLayout->addLayout(header);
  // The two captions and the card share this place; reflectModel() shows exactly one of the three.
  logLayout->addWidget(readFailed_);
  logLayout->addWidget(empty_);
  logLayout->addWidget(entriesCard_);

  auto* content = pageColumn({commands, log}, 20);
  scaffold_ = new PageScaffold(QStringLiteral("Консоль"), QStringLiteral("Команды tvx и журнал приложения"), nullptr,
                               content);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(scaffold_);
  // The blocks are as tall as their rows; the page's free height stays below them.
  for (auto* block : {static_cast<QWidget*>(runsGroup_), entriesCard_, commands, log, content})
    block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  // textEdited is sent for typing and not for setText(), so text coming from the model does not go
  // back to it.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setInput(text.toStdString()); });
  connect(field_, &QLineEdit::returnPressed, this, [this] {
    // Passed on once more before submitting, so that the command run is the one the field shows.
    model_.setInput(field_->text().toStdString());
    model_.submit();  // the run shows at once; its reply arrives later
  });
  // Connected after the list models made their own connections in their constructors. Slots run in
  // the order of connection, so for runs and records the rows are already reset when
  // reflectModel() measures them.
  const auto reflect = [this] { reflectModel(); };
  connect(&model, &ConsoleModel::inputChanged, this, reflect);
  connect(&model, &ConsoleModel::runsChanged, this, reflect);
  connect(&model, &ConsoleModel::entriesChanged, this, reflect);
  connect(&model, &ConsoleModel::minimumLevelChanged, this, reflect);
  connect(&model, &ConsoleModel::readFailedChanged, this, reflect);
  // The signals report later changes; the state the model already has is taken over here.
  reflectModel();
}

// The model lives on after the page, and a page deleted while shown must not leave it watching.
// hideEvent() may have made the same call before.
ConsolePage::~ConsolePage() { model_.stopWatching(); }

// The width at which RunDelegate wraps a reply: the view less the padding on both sides.
double ConsolePage::replyWidth() const { return std::max(1, runsView_->width() - 2 * rowHorizontal); }

double ConsolePage::messageWidth() const {
  return std::max(1.0, entriesView_->width() - EntryDelegate::messageLeft(QFontMetricsF(EntryDelegate::font())));
}

// The reply as it is broken on the page, found with the delegate's own font and width. The row
// counts from the top of the list and must exist.
QStringList ConsolePage::replyLines(int row) const {
  return ConsoleContent::wrappedLines(ConsoleContent::reply(runs_->run(row)).text, RunDelegate::font(), replyWidth());
}

QStringList ConsolePage::entryLines(int row) const {
  return ConsoleContent::wrappedLines(QString::fromStdString(entries_->entry(row).message), EntryDelegate::font(),
                                      messageWidth());
}

// Null for a level without a segment, such as info.
QAbstractButton* ConsolePage::segment(LogLevel level) const { return levels_->button(int(level)); }

// Brings the whole page in line with the model whichever signal came, so a new piece of state
// needs its signal connected and its line here.
void ConsolePage::reflectModel() {
  const auto input = QString::fromStdString(model_.input());
  // Compared first because setText() moves the caret to the end and clears the undo history, which
  // would disturb typing in the middle of a command.
  if (field_->text() != input) field_->setText(input);
  runsGroup_->setVisible(!model_.runs().empty());
  runsView_->rowsChanged();
  // The button group is exclusive, so checking one button releases the other. A minimum level
  // without a segment leaves the picker as it was.
  if (auto* button = levels_->button(int(model_.minimumLevel()))) button->setChecked(true);
  const auto state = ConsoleContent::logState(model_);
  readFailed_->setVisible(state == ConsoleContent::LogState::readFailed);
  empty_->setVisible(state == ConsoleContent::LogState::empty);
  entriesCard_->setVisible(state == ConsoleContent::LogState::entries);
  entriesView_->rowsChanged();
}

// Up asks the model for recall(true) and Down for recall(false); the text found comes back through
// inputChanged. Returning true keeps both keys from the field, and other events go on as usual.
bool ConsolePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    // Up and Down walk the history; the caret stays where it is.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      model_.recall(key == Qt::Key_Up);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ConsolePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.watch();  // reads the log every 2 s until the page leaves the screen
}

// The counterpart of showEvent(): a hidden page needs no fresh records, and showing it again
// starts the watch anew.
void ConsolePage::hideEvent(QHideEvent* event) {
  model_.stopWatching();
  QWidget::hideEvent(event);
}

}  // namespace tarnivox
