/*
 * Rebuilds a column of widgets from the model's groups whenever groups, pins or displays change.
 * Each pass first sorts the groups into favourites, HiDPI and plain ones, then throws the old
 * widgets away and builds new ones from that result. Pinned groups become chips on top; below them
 * the full lists stand open, sit in a fold or are left out, depending on how many scale steps the
 * groups yield. Only the fold's open state is carried from one pass to the next.
 */
#include "Features/SwitchMode/ResolutionList.hpp"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/ResolutionChoice.hpp"
#include "Features/SwitchMode/ResolutionRow.hpp"
#include "Features/SwitchMode/TileGrid.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double badgePoints = 10.5;
constexpr double badgeHorizontalPadding = 6;
constexpr double badgeVerticalPadding = 1;
constexpr double badgeFill = 0.08;
constexpr double labelSpacing = 6;
constexpr int listsInset = 6;

// "Все разрешения" and the count badge after it.
class FoldLabel : public QWidget {
 public:
  FoldLabel(QString title, QString badge) : title_(std::move(title)), badge_(std::move(badge)) {
    // The texts are painted rather than held by child labels, so assistive tools learn them from
    // this name alone.
    setAccessibleName(title_ + QStringLiteral(", ") + badge_);
  }
  QSize sizeHint() const override {
    const double width = QFontMetricsF(Panel::nameFont()).horizontalAdvance(title_) + labelSpacing + badgeSize().width();
    // Rounded up with one pixel to spare, so that the fractional text width is not cut: 120.3
    // gives 122. The height is that of the taller of title and badge.
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(std::max(QFontMetricsF(Panel::nameFont()).height(),
                                                                     badgeSize().height()))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Panel::nameFont());
    painter.setPen(Panel::primary(palette()));
    const double titleWidth = QFontMetricsF(Panel::nameFont()).horizontalAdvance(title_);
    painter.drawText(QRectF(0, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    const QSizeF badge = badgeSize();
    // Placed by the same measures as sizeHint() uses, so the two must change together; the capsule
    // is centred on the label's height.
    const QRectF capsule(titleWidth + labelSpacing, (height() - badge.height()) / 2, badge.width(), badge.height());
    Panel::fillCapsule(painter, capsule, Panel::withOpacity(Panel::primary(palette()), badgeFill));
    painter.setFont(badgeFont());
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(capsule, Qt::AlignCenter, badge_);
  }

 private:
  static QFont badgeFont() { return Panel::systemFont(badgePoints, QFont::DemiBold); }
  // The text's size plus the padding on both sides: a text 14 wide and 13 high gives a capsule of
  // 26 by 15.
  QSizeF badgeSize() const {
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(badge_) + 2 * badgeHorizontalPadding,
            metrics.height() + 2 * badgeVerticalPadding};
  }
  QString title_;
  QString badge_;
};

}  // namespace

ResolutionList::ResolutionList(Display panel, Display display, DisplayModesModel& model, QWidget* parent)
    : QWidget(parent), panel_(std::move(panel)), display_(std::move(display)), model_(model) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(spacing);
  connect(&model_, &DisplayModesModel::groupsChanged, this, &ResolutionList::reflectModel);
  connect(&model_, &DisplayModesModel::pinnedChanged, this, &ResolutionList::reflectModel);
  // Needs the layout made above, since the parts are added to it.
  reflectModel();
}

void ResolutionList::setDisplays(Display panel, Display display) {
  panel_ = std::move(panel);
  display_ = std::move(display);
  reflectModel();
}

// Works from its arguments alone. Groups keep their given order within each list, and a pinned
// group appears twice: among the favourites and in the HiDPI or plain list.
ResolutionList::Contents ResolutionList::contents(std::span<const ResolutionGroup> groups,
                                                  std::span<const ResolutionGroup> panelGroups,
                                                  const std::optional<DisplayMode>& current,
                                                  const std::set<std::string>& pins) {
  Contents contents;
  contents.count = groups.size();
  // The native size is taken from the panel's groups, while everything else here comes from those
  // of the modes display.
  contents.native = ResolutionGroup::nativePixels(panelGroups);
  const auto steps = ResolutionGroup::scaleSteps(groups, current, scaleStepLimit).size();
  // With 5 steps out of 12 groups the lists are folded; with 5 out of 5 the steps already cover
  // the number of groups and the lists are left out. With fewer than two steps the field keeps its
  // initial value.
  if (steps >= 2) contents.lists = steps < groups.size() ? Contents::Lists::folded : Contents::Lists::none;
  for (const auto& group : groups) {
    // Taken over HiDPI and plain groups alike, so the rows of both sections are given the same
    // widest value.
    contents.widest = std::max(contents.widest, group.width);
    if (pins.contains(group.id())) contents.favourites.push_back(group);
    (group.isHiDPI ? contents.sharp : contents.plain).push_back(group);
  }
  return contents;
}

QString ResolutionList::badgeText() const { return QLocale().toString(qulonglong(contents_.count)); }

// Reads the native size and the widest width from contents_, which must be up to date before the
// call. The new rows are also appended to rows_, HiDPI ones ahead of plain ones, because
// buildLists() calls in that order.
QWidget* ResolutionList::buildSection(const QString& title, const QString& symbol, const QString& help,
                                      const std::vector<ResolutionGroup>& groups) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(rowSpacing);
  auto* caption = new SymbolCaption(symbol, title);
  caption->setToolTip(help);
  column->addWidget(caption);
  auto* grid = new TileGrid(TileGrid::Columns::adaptive(rowMinimumWidth), columnSpacing, gridRowSpacing);
  for (const auto& group : groups) {
    auto* row = new ResolutionRow(ResolutionChoice{group, display_, &model_, contents_.native}, contents_.widest);
    rows_.push_back(row);
    grid->addTile(row);
  }
  column->addWidget(grid);
  return section;
}

QWidget* ResolutionList::buildLists() {
  auto* lists = new QWidget;
  auto* column = new QVBoxLayout(lists);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sectionSpacing);
  // An empty kind gets no section, so no caption stands over an empty grid.
  if (!contents_.sharp.empty())
    column->addWidget(buildSection(QStringLiteral("Чёткие (HiDPI)"), QStringLiteral("sparkle.magnifyingglass"),
                                   QStringLiteral("Каждая точка рисуется четырьмя пикселями — гладкий текст"),
                                   contents_.sharp));
  if (!contents_.plain.empty())
    column->addWidget(buildSection(QStringLiteral("Обычные"), QStringLiteral("square.grid.3x3"),
                                   QStringLiteral("Одна точка — один пиксель: больше места, но текст грубее"),
                                   contents_.plain));
  return lists;
}

void ResolutionList::reflectModel() {
  const auto& groups = model_.groups(display_.id());
  // Replaced before anything is built, since the sections, the chips and the badge all read it.
  contents_ = contents(groups, model_.groups(panel_.id()), display_.currentMode(), model_.pinnedIDs(display_.id()));

  // The parts are built afresh; the old ones may be in the middle of a click, so they go later.
  for (auto* part : parts_) {
    layout_->removeWidget(part);
    // Leaving the layout does not take the part off its parent, so it would still be painted until
    // the deferred deletion runs.
    part->hide();
    part->deleteLater();
  }
  parts_.clear();
  // The rows, chips and disclosure belong to the parts just given up, so the pointers to them are
  // dropped here and none is left dangling after the deletion.
  rows_.clear();
  favourites_.clear();
  disclosure_ = nullptr;

  hiding_.offer(!groups.empty());
  if (groups.empty()) return;

  if (!contents_.favourites.empty()) {
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chipSpacing, chips);
    for (const auto& group : contents_.favourites) {
      // The choice copies the display as it is now. A chip therefore never notices a new current
      // mode by itself; setDisplays() has to rebuild it.
      const ResolutionChoice choice{group, display_, &model_, contents_.native};
      auto* chip = new PanelChip(sizeText(group.width, group.height),
                                 choice.isCurrent() ? PanelChip::Kind::selected : PanelChip::Kind::plain);
      chip->setTrailing({}, {QStringLiteral("star.fill")});
      chip->setToolTip(choice.help());
      chip->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(chip, &QWidget::customContextMenuRequested, chip,
              [chip, choice](const QPoint& at) { showResolutionMenu(choice, *chip, chip->mapToGlobal(at)); });
      // The chip is the context object, so the connection and the captured choice go away with it.
      connect(chip, &QAbstractButton::clicked, chip, [choice] { choice.select(); });
      flow->addWidget(chip);
      favourites_.push_back(chip);
    }
    parts_.push_back(chips);
  }

  switch (contents_.lists) {
    case Contents::Lists::direct:
      parts_.push_back(buildLists());
      break;
    case Contents::Lists::folded: {
      auto* inset = new QWidget;
      auto* column = new QVBoxLayout(inset);
      column->setContentsMargins(0, listsInset, 0, 0);
      column->addWidget(buildLists());
      disclosure_ = new PanelDisclosureGroup(new FoldLabel(QStringLiteral("Все разрешения"), badgeText()), inset);
      // The open state outlives the disclosure in expanded_, so pinning a resolution from an
      // unfolded list does not fold it. It is restored before the signal is connected, and from
      // then on the signal keeps it in step with the user.
      disclosure_->setExpanded(expanded_);
      connect(disclosure_, &PanelDisclosureGroup::expandedChanged, this, [this](bool expanded) { expanded_ = expanded; });
      parts_.push_back(disclosure_);
      break;
    }
    case Contents::Lists::none:
      break;
  }
  // Adding a part makes this widget its parent and so its owner. The order of parts_ is the order
  // on screen: favourites first, then the lists or their fold.
  for (auto* part : parts_) layout_->addWidget(part);
}

}  // namespace tarnivox
