#include "Features/SwitchMode/ResolutionChips.hpp"

#include <algorithm>

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/ResolutionChoice.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"

namespace tarnivox {

namespace {
const QString moreText = QStringLiteral("Ещё…");
const QString lessText = QStringLiteral("Свернуть");
const Motion toggleMotion = Motion::spring(0.45, 0.75);
const Motion showAllMotion = Motion::spring(0.4, 0.8);
constexpr double enteringScale = 0.96;
constexpr double chevronTurn = 180;

// Takes the chip out of its layout and deletes it once its own click is over.
void retire(QWidget* widget) {
  if (!widget) return;
  if (auto* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
  widget->hide();
  widget->deleteLater();
}
}  // namespace

// Draws the list scaled about its top centre and faded, by the share it has come in.
class ResolutionChips::ScaleFade : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void setProgress(double progress) {
    progress_ = progress;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    // The list as drawn on the device, then placed scaled about its top centre.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const double scale = enteringScale + (1 - enteringScale) * progress_;
    const QPointF pivot(offset.x() + pixmap.width() / pixmap.devicePixelRatio() / 2, offset.y());
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * std::clamp(progress_, 0.0, 1.0));
    painter->translate(pivot);
    painter->scale(scale, scale);
    painter->translate(-pivot);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
  }

 private:
  double progress_ = 1;
};

ResolutionChips::ResolutionChips(Display display, DisplayModesModel& model, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), model_(model) {
  header_ = new QWidget;
  header_->setCursor(Qt::PointingHandCursor);
  headerLayout_ = new QHBoxLayout(header_);
  headerLayout_->setContentsMargins(0, 0, 0, 0);
  headerLayout_->setSpacing(headerSpacing);
  headerLayout_->addWidget(new SymbolCaption(QStringLiteral("rectangle.expand.diagonal"), QStringLiteral("Разрешение")));
  headerLayout_->addStretch(1);
  fold_ = new PanelChip(QString());
  fold_->setSymbol(QStringLiteral("chevron.down"));
  connect(fold_, &QAbstractButton::clicked, this, &ResolutionChips::toggle);
  headerLayout_->addWidget(fold_);

  list_ = new QWidget;
  flow_ = new FlowLayout(chipSpacing, list_);
  list_->setVisible(false);
  listEffect_ = new ScaleFade(list_);
  listEffect_->setEnabled(false);
  list_->setGraphicsEffect(listEffect_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(header_);
  layout->addWidget(list_);

  connect(&model_, &DisplayModesModel::groupsChanged, this, [this] { reflectModel(); });
  connect(&model_, &DisplayModesModel::pinnedChanged, this, [this] { reflectModel(); });
  reflectModel();
}

void ResolutionChips::setDisplay(Display display) {
  display_ = std::move(display);
  reflectModel();
}

ResolutionChips::Lists ResolutionChips::lists(std::span<const ResolutionGroup> groups,
                                              const std::optional<DisplayMode>& current,
                                              const std::set<std::string>& pinned) {
  Lists lists;
  lists.all = ResolutionGroup::pinnedFirst(groups, pinned);
  lists.shortList = ResolutionGroup::compact(lists.all, current, pinned);
  if (current) {
    const auto it = std::find_if(lists.all.begin(), lists.all.end(),
                                 [&](const ResolutionGroup& group) { return group.contains(*current); });
    if (it != lists.all.end()) lists.current = *it;
  }
  return lists;
}

void ResolutionChips::toggle() {
  expanded_ = !expanded_;
  reveal_.animateTo(expanded_ ? 1 : 0, toggleMotion);
  reflectModel();
}

void ResolutionChips::frame() {
  const double reveal = reveal_.value();
  fold_->setSymbolRotation(chevronTurn * std::clamp(reveal, 0.0, 1.0));
  // The list stays while it goes out and hides once it is out.
  list_->setVisible(expanded_ || reveal_.isRunning());
  listEffect_->setEnabled(reveal_.isRunning());
  listEffect_->setProgress(reveal);
  const double newcomers = std::clamp(newcomers_.value(), 0.0, 1.0);
  for (auto* chip : newcomerChips_) {
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(chip->graphicsEffect());
    if (!fade) continue;
    fade->setOpacity(newcomers);
    fade->setEnabled(newcomers_.isRunning());
  }
}

void ResolutionChips::mousePressEvent(QMouseEvent* event) {
  // The whole header row folds and unfolds.
  if (event->button() == Qt::LeftButton && header_->geometry().contains(event->position().toPoint())) {
    toggle();
    return;
  }
  QWidget::mousePressEvent(event);
}

PanelChip* ResolutionChips::chip(const ResolutionGroup& group, const std::set<std::string>& pinned) {
  const ResolutionChoice choice{group, display_, &model_, std::nullopt};
  const bool current = choice.isCurrent();
  const auto custom = choice.custom();
  auto* chip = new PanelChip(sizeText(group.width, group.height),
                             current ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  QStringList marks;
  if (custom) marks << QStringLiteral("wand.and.sparkles");
  if (pinned.contains(group.id())) marks << QStringLiteral("star.fill");
  chip->setTrailing(group.isHiDPI ? QStringLiteral("HiDPI") : QString(), marks);
  chip->setCheckable(true);  // the current chip reads as selected
  chip->setChecked(current);
  chip->setToolTip(custom ? QStringLiteral("Своё разрешение")
                          : sizeText(group.modes.front().pixelWidth, group.modes.front().pixelHeight));
  chip->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chip, &QWidget::customContextMenuRequested, chip,
          [chip, choice](const QPoint& at) { showResolutionMenu(choice, *chip, chip->mapToGlobal(at)); });
  connect(chip, &QAbstractButton::clicked, chip, [chip, current, choice] {
    chip->setChecked(current);
    choice.select();
  });
  return chip;
}

void ResolutionChips::reflectModel(const std::vector<std::string>& newcomerIDs) {
  const auto pinned = model_.pinnedIDs(display_.id());
  const auto shown = lists(model_.groups(display_.id()), display_.currentMode(), pinned);

  retire(headerChip_);
  headerChip_ = nullptr;
  for (auto* old : chips_) retire(old);
  chips_.clear();
  retire(more_);
  more_ = nullptr;

  hiding_.offer(!shown.all.empty());
  if (shown.all.empty()) return;

  fold_->setAccessibleName(expanded_ ? lessText : moreText);
  if (!expanded_ && shown.current) {
    headerChip_ = chip(*shown.current, pinned);
    headerLayout_->insertWidget(headerLayout_->indexOf(fold_), headerChip_);
  }
  // While folded the list is kept for its way out (and its next way in).
  newcomerChips_.clear();
  for (const auto& group : showsAll_ ? shown.all : shown.shortList) {
    chips_.push_back(chip(group, pinned));
    flow_->addWidget(chips_.back());
    if (!std::count(newcomerIDs.begin(), newcomerIDs.end(), group.id())) continue;
    chips_.back()->setGraphicsEffect(new QGraphicsOpacityEffect(chips_.back()));
    newcomerChips_.push_back(chips_.back());
  }
  if (shown.shortList.size() < shown.all.size()) {
    more_ = new PanelChip(showsAll_ ? lessText : moreText);
    connect(more_, &QAbstractButton::clicked, this, [this, shown] {
      showsAll_ = !showsAll_;
      // The chips that only the full list has fade in with the list's new length.
      std::vector<std::string> added;
      if (showsAll_)
        for (const auto& group : shown.all)
          if (std::none_of(shown.shortList.begin(), shown.shortList.end(),
                           [&](const ResolutionGroup& kept) { return kept.id() == group.id(); }))
            added.push_back(group.id());
      newcomers_.jumpTo(added.empty() ? 1 : 0);
      reflectModel(added);
      newcomers_.animateTo(1, showAllMotion);
    });
    flow_->addWidget(more_);
  }
  frame();
}

}  // namespace tarnivox
