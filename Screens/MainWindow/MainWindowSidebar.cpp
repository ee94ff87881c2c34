/*
 * Draws the main window's navigation column: a scrolling list of rows over a two-line footer. Rows
 * arrive as plain values through setRows, which builds a view for each, and setSelection marks the
 * one whose section is shown. A click or an arrow key changes no highlight itself; it sets the
 * router's section, and the window answers that change by calling setSelection. Measuring and
 * painting of a row share the same fonts and line-breaking helpers, so the height a row asks for
 * matches the lines it later draws.
 */
#include "Screens/MainWindow/MainWindowSidebar.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/OverlayScrollBar.hpp"
#include "Shared/Controls/ResizingScrollArea.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// A sidebar row for assistive technologies: a list item named by its title and described by its
// summary, selectable, selected while highlighted; a group title is a heading.
class SidebarRowAccessible : public SelectableAccessible {
 public:
  // The role is settled when the interface is made, while the callback reads the view at each
  // call, so a later change of highlight is seen. A row without a section yields no value instead
  // of false: it is a heading, not an unselected item.
  explicit SidebarRowAccessible(SidebarRowView* view)
      : SelectableAccessible(view, view->row().section ? QAccessible::ListItem : QAccessible::Heading,
                             [view]() -> std::optional<bool> {
                               if (!view->row().section) return std::nullopt;
                               return view->isSelected();
                             }) {}

  QString text(QAccessible::Text kind) const override {
    const auto* view = static_cast<const SidebarRowView*>(widget());
    if (kind == QAccessible::Name) return view->row().title;
    if (kind == QAccessible::Description) return view->row().summary;
    return SelectableAccessible::text(kind);
  }
};

// The class name must match the row's fully qualified meta-object name, namespace included.
// Returning null for anything else lets Qt go on to its other factories.
QAccessibleInterface* sidebarRowAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("tarnivox::SidebarRowView") && object->isWidgetType())
    return new SidebarRowAccessible(static_cast<SidebarRowView*>(object));
  return nullptr;
}

QFont sidebarTitleFont() { return Panel::systemFont(13); }
QFont sidebarGroupFont() { return Panel::systemFont(11, QFont::DemiBold); }
QFont sidebarBadgeFont() { return Panel::systemFont(11, QFont::Medium); }

// Twelve units of padding around the number, but at least 20 wide: a digit measuring 7 gives 19
// and is raised to 20, while two digits measuring 14 give 26. Measuring and painting both call
// this, so the text stops where the badge begins.
double sidebarBadgeWidth(int count) {
  return std::max(20.0, QFontMetricsF(sidebarBadgeFont()).horizontalAdvance(QString::number(count)) + 12);
}

bool isDisplayRow(const SidebarRow& row) { return row.section && row.section->displayID(); }

// A row of two lines (a display's name and summary), else of one.
bool hasTwoTexts(const SidebarRow& row) {
  // A display counts as two-line even with an empty summary, so its row keeps its shape when the
  // summary comes and goes. A row that is neither a group title nor summarised must have a
  // section, as it is dereferenced here.
  return row.kind != SidebarRow::Kind::groupTitle && (!row.summary.isEmpty() || row.section->displayID());
}

// For a two-line row this is just the smallest height; heightForWidth may ask for more once the
// text wraps.
int heightOf(const SidebarRow& row) {
  if (row.kind == SidebarRow::Kind::groupTitle) return SidebarRowView::groupTitleHeight;
  return hasTwoTexts(row) ? SidebarRowView::displayRowHeight : SidebarRowView::rowHeight;
}

// The text wrapped between words into at most `limit` lines of `width`; the last one ends in "…"
// when the text runs on, and so does a word longer than a line.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int limit) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width has to be set before the line's length is read, because setting it is what decides
    // where the line breaks.
    line.setLineWidth(width);
    // The last permitted line takes the whole rest of the text, not just its own share, so that
    // eliding sees the overflow. With a limit of 2 and text that needs three lines, the second
    // entry is built from lines two and three together and ends in "…".
    if (lines.size() == limit - 1) {
      lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
      break;
    }
    lines << metrics.elidedText(text.mid(line.textStart(), line.textLength()).trimmed(), Qt::ElideRight, width);
  }
  layout.endLayout();
  return lines;
}

// The summary's parts (joined by " · ") on as many lines as they need; only a part wider than a
// line alone ends in "…".
QStringList summaryLines(const QString& summary, const QFont& font, double width) {
  // Parts are packed greedily: each joins the current line if it still fits with the separator,
  // else starts a new one. If "A · B" fits but "A · B · C" does not, the result is "A · B" and
  // "C". An empty summary gives no lines at all, which callers count as one.
  static const QString separator = QStringLiteral(" · ");
  const QFontMetricsF metrics(font);
  QStringList lines;
  for (const auto& part : summary.split(separator, Qt::SkipEmptyParts)) {
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + separator + part) <= width)
      lines.back() += separator + part;
    else
      lines << metrics.elidedText(part, Qt::ElideRight, width);
  }
  return lines;
}

}  // namespace

SidebarRowView::SidebarRowView(SidebarRow row, MainWindowRouter& router, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), router_(router) {
  // The static initialiser runs once, with the first row built, so the factory is in place before
  // an interface for a row can be asked for.
  static const bool installed = [] {
    QAccessible::installFactory(sidebarRowAccessible);
    return true;
  }();
  (void)installed;
  if (hasTwoTexts(row_)) {
    auto policy = sizePolicy();
    // Not Fixed: a fixed height is capped at the height for the row's ideal width, below what
    // a narrower row's lines need. The list's trailing stretch takes the room to spare.
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  } else {
    // One-line rows and group titles never grow, and sizeHint relies on this by returning height()
    // for them.
    setFixedHeight(heightOf(row_));
  }
  setAccessibleName(row_.title);
  if (row_.section) setCursor(Qt::ArrowCursor);
}

QSize SidebarRowView::sizeHint() const {
  // The whole title (and summary), the tile and the badge beside it.
  if (row_.kind == SidebarRow::Kind::groupTitle)
    return {int(std::ceil(2 * horizontalPadding + QFontMetricsF(sidebarGroupFont()).horizontalAdvance(row_.title))),
            height()};
  double text = QFontMetricsF(sidebarTitleFont()).horizontalAdvance(row_.title);
  if (!row_.summary.isEmpty())
    text = std::max(text, QFontMetricsF(Panel::captionFont()).horizontalAdvance(row_.summary));
  // The same sum as in displayLines and paintEvent, read the other way: there the padding, tile
  // and badge are taken off the width to find the room for text. A change to one must be made in
  // all three, or text is cut at the row's ideal width.
  double width = horizontalPadding + 2 + SidebarTile::size + tileSpacing + text + horizontalPadding + 2;
  if (row_.badge) width += sidebarBadgeWidth(*row_.badge) + badgeSpacing;
  return {int(std::ceil(width)), hasTwoTexts(row_) ? heightForWidth(int(std::ceil(width))) : height()};
}

bool SidebarRowView::hasHeightForWidth() const { return hasTwoTexts(row_); }

int SidebarRowView::heightForWidth(int width) const {
  if (!hasTwoTexts(row_)) return heightOf(row_);
  const auto lines = displayLines(width);
  // The extra 1 is the gap paintEvent leaves between title and summary. An empty summary still
  // reserves one caption line, so a display's row does not jump when its summary appears.
  const double text = QFontMetricsF(sidebarTitleFont()).height() * double(lines.title.size()) + 1 +
                      QFontMetricsF(Panel::captionFont()).height() * double(std::max<qsizetype>(1, lines.summary.size()));
  return std::max(displayRowHeight, int(std::ceil(text + 2 * displayRowPadding)));
}

SidebarRowView::TextLines SidebarRowView::displayLines(int width) const {
  double right = width - horizontalPadding - 2;
  if (row_.badge) right -= sidebarBadgeWidth(*row_.badge) + badgeSpacing;
  // Kept at 1 or more, so a row narrower than its tile and badge still gives the line breaker a
  // positive width.
  const double textWidth = std::max(1.0, right - (horizontalPadding + 2 + SidebarTile::size + tileSpacing));
  return {wrappedLines(row_.title, sidebarTitleFont(), textWidth, titleLineLimit),
          summaryLines(row_.summary, Panel::captionFont(), textWidth)};
}

// One-line rows are judged by width alone. Two-line rows count as shortened if a line was elided
// or if the row is lower than its lines need; a text that itself ends in "…" is not taken for a
// cut one.
bool SidebarRowView::shortensText() const {
  const QChar ellipsis(0x2026);
  if (!hasTwoTexts(row_)) return width() < sizeHint().width();
  const auto lines = displayLines(width());
  const auto cut = [&](const QStringList& shown, const QString& whole) {
    return std::any_of(shown.begin(), shown.end(), [&](const QString& line) { return line.endsWith(ellipsis); }) &&
           !whole.endsWith(ellipsis);
  };
  return cut(lines.title, row_.title) || cut(lines.summary, row_.summary) || height() < heightForWidth(width());
}

// These widths feed the sidebar's own minimum, so a long group or page title widens the column,
// while a long display name does not.
QSize SidebarRowView::minimumSizeHint() const {
  // A display's name and summary wrap and give way ("…"); every other title shows whole.
  if (!isDisplayRow(row_)) return sizeHint();
  return {int(std::ceil(horizontalPadding + 2 + SidebarTile::size + tileSpacing + horizontalPadding + 2)),
          heightOf(row_)};
}

void SidebarRowView::setSelected(bool selected) {
  // The window sets the selection again at each model change; returning here spares a repaint and
  // keeps assistive technologies from hearing the same selection twice.
  if (selected_ == selected) return;
  selected_ = selected;
  update();
  announceSelectionChange(*this);
}

void SidebarRowView::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only inside the row, so a press can be abandoned by dragging off it. Group
  // titles have no section and ignore clicks.
  if (event->button() == Qt::LeftButton && row_.section && rect().contains(event->position().toPoint()))
    router_.setSection(row_.section);
}

void SidebarRowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  if (row_.kind == SidebarRow::Kind::groupTitle) {
    painter.setFont(sidebarGroupFont());
    painter.setPen(Panel::secondary(colours));
    // The text is centred in the area below the first 8 units, which leaves a gap between a
    // group's title and the rows above it.
    painter.drawText(QRectF(horizontalPadding, 8, width() - 2 * horizontalPadding, height() - 8),
                     Qt::AlignLeft | Qt::AlignVCenter, row_.title);
    return;
  }
  if (selected_) {
    QPainterPath selection;
    selection.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), selectionRadius, selectionRadius);
    painter.fillPath(selection, Panel::withOpacity(Panel::accent(), 0.22));
  }
  const double tileLeft = horizontalPadding + 2;
  SidebarTile::paint(painter, QPointF(tileLeft, (height() - SidebarTile::size) / 2), row_.symbol, row_.tint);
  double right = width() - horizontalPadding - 2;
  if (row_.badge) {
    const QString count = QString::number(*row_.badge);
    const QRectF badge(right - sidebarBadgeWidth(*row_.badge), (height() - 18) / 2.0, sidebarBadgeWidth(*row_.badge), 18);
    Panel::fillCapsule(painter, badge, Panel::withOpacity(Panel::primary(colours), 0.1));
    painter.setFont(sidebarBadgeFont());
    painter.setPen(Panel::secondary(colours));
    painter.drawText(badge, Qt::AlignCenter, count);
    right = badge.left() - badgeSpacing;
  }
  const double textLeft = tileLeft + SidebarTile::size + tileSpacing;
  const QFont titleFont = sidebarTitleFont();
  const QFontMetricsF titleMetrics(titleFont);
  painter.setFont(titleFont);
  painter.setPen(Panel::primary(colours));
  const double textWidth = std::max(0.0, right - textLeft);
  if (!hasTwoTexts(row_)) {
    painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(row_.title, Qt::ElideRight, textWidth));
    return;
  }
  const QFont captionFont = Panel::captionFont();
  const QFontMetricsF captionMetrics(captionFont);
  const auto lines = displayLines(width());
  const double summaryLines = double(std::max<qsizetype>(1, lines.summary.size()));
  // Centres the block of lines vertically. In a row 50 high with one title line of 16 and one
  // caption line of 13, 50 - 16 - 1 - 13 leaves 20, so the title starts at 10.
  double top = (height() - titleMetrics.height() * double(lines.title.size()) - 1 -
                captionMetrics.height() * summaryLines) / 2;
  for (const auto& line : lines.title) {
    painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    top += titleMetrics.height();
  }
  top += 1;
  painter.setFont(captionFont);
  painter.setPen(Panel::secondary(colours));
  for (const auto& line : lines.summary) {
    painter.drawText(QRectF(textLeft, top, textWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    top += captionMetrics.height();
  }
}

MainWindowSidebar::MainWindowSidebar(MainWindowRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(router),
      list_(new QVBoxLayout),
      scroll_(new ResizingScrollArea),
      count_(Panel::captionLabel({})),
      preset_(Panel::captionLabel({})) {
  // One stop for Tab, like a list: the arrows move within it, and the ring goes around the
  // highlighted row.
  setFocusPolicy(Qt::StrongFocus);
  // The row is looked up when asked for instead of being captured, because setRows replaces the
  // views.
  FocusRing::delegate(*this, [this]() -> QWidget* { return selectedRow(); });
  setMaximumWidth(maximumWidth);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(contentMargin, 10, contentMargin, 10);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(1);
  contentLayout->addLayout(list_);
  contentLayout->addStretch(1);
  auto* scroll = scroll_;
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on; the sidebar paints its own
  // When the rows run past the bottom, a slim bar lies over the list's trailing margin, so the
  // rows keep their width.
  new OverlayScrollBar(*scroll);
  scroll->viewport()->setAutoFillBackground(false);
  count_->setWordWrap(false);
  preset_->setWordWrap(false);
  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(18, 10, 12, 10);
  footer->setSpacing(1);
  footer->addWidget(count_);
  footer->addWidget(preset_);
  preset_->setVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scroll, 1);
  layout->addLayout(footer);
}

QSize MainWindowSidebar::minimumSizeHint() const {
  // At least the sidebar's own minimum; more where a title needs it.
  int rows = 0;
  for (auto* view : views_) rows = std::max(rows, view->minimumSizeHint().width());
  return {std::max(minimumWidth, rows + 2 * contentMargin), QWidget::minimumSizeHint().height()};
}

void MainWindowSidebar::paintEvent(QPaintEvent*) {
  // A faint column of its own, with a hairline at its trailing edge.
  QPainter painter(this);
  painter.fillRect(rect(), Panel::withOpacity(Panel::primary(palette()), backgroundOpacity));
  painter.fillRect(QRectF(width() - 1, 0, 1, height()), Panel::withOpacity(Panel::primary(palette()), 0.1));
}

void MainWindowSidebar::setRows(const std::vector<SidebarRow>& rows) {
  // Equal rows keep their views, so model changes that alter nothing visible here cost no rebuild.
  // Any difference, even a single badge, rebuilds the whole list.
  if (rows == rows_) return;
  rows_ = rows;
  // A row's own click may have led here.
  retireWidgets(views_);
  for (const auto& row : rows_) {
    auto* view = new SidebarRowView(row, router_);
    list_->addWidget(view);
    views_.push_back(view);
  }
  updateGeometry();
  // The new views have to be given the highlight again. The section is the stored one, so
  // setSelection sees no move and does not scroll.
  setSelection(selection_);
}

void MainWindowSidebar::setSelection(std::optional<MainSection> section) {
  const bool moved = section != selection_;
  selection_ = section;
  // The check for a section comes first because two empty optionals compare equal: without it,
  // clearing the selection would highlight the group titles.
  for (auto* view : views_) view->setSelected(section && view->row().section == section);
  // A highlight moved by the keys stays in sight; a model's refresh leaves the scrolling alone.
  if (auto* selected = selectedRow(); selected && moved) scroll_->ensureWidgetVisible(selected, 0, 0);
  FocusRing::refresh(*this);
}

// Counts only rows with a section, so the arrows step over group titles. With three sections and
// the second highlighted (index 1), a step of 1 gives index 2; a further step gives 3, past the
// end, and so nothing. Without a highlight, down starts at the first section and up at the last.
std::optional<MainSection> MainWindowSidebar::neighbour(int step) const {
  std::vector<MainSection> sections;
  std::optional<std::size_t> current;
  for (auto* view : views_) {
    if (!view->row().section) continue;
    if (view->isSelected()) current = sections.size();
    sections.push_back(*view->row().section);
  }
  if (sections.empty() || step == 0) return std::nullopt;
  if (!current) return step > 0 ? sections.front() : sections.back();
  // Signed arithmetic, so that stepping up from index 0 gives -1 and is caught by the range check
  // instead of wrapping around.
  const auto wanted = std::ptrdiff_t(*current) + step;
  if (wanted < 0 || wanted >= std::ptrdiff_t(sections.size())) return std::nullopt;
  return sections[std::size_t(wanted)];
}

void MainWindowSidebar::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  // The keypad modifier is let through because macOS sets it on ordinary arrow keys. Arrows with
  // any other modifier, and other keys, take the default handling.
  if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // At either end the highlight stays where it is.
  if (const auto section = neighbour(step)) router_.setSection(*section);
  // Accepted even when the highlight cannot move, so an arrow pressed at the end of the list does
  // not travel on to a parent widget.
  event->accept();
}

void MainWindowSidebar::setFooter(const QStringList& lines) {
  // value() gives an empty string for a missing line, so a list of any length is fine; lines after
  // the second are not shown.
  count_->setText(lines.value(0));
  preset_->setText(lines.value(1));
  preset_->setVisible(lines.size() > 1);
}

// Null when no row matches the shown section, so callers have to check.
SidebarRowView* MainWindowSidebar::selectedRow() const {
  for (auto* view : views_)
    if (view->isSelected()) return view;
  return nullptr;
}

QStringList MainWindowSidebar::footer() const {
  QStringList lines{count_->text()};
  // Asks isHidden, not isVisible: the latter is also false while the window itself is not shown,
  // which would drop the second line.
  if (!preset_->isHidden()) lines << preset_->text();
  return lines;
}

}  // namespace tarnivox
