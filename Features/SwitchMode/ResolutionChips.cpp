#include "Features/SwitchMode/ResolutionChips.hpp"

#include <algorithm>

#include <QGraphicsEffect>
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
const Motion pinMotion = Motion::spring(0.35, 0.8);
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

// Draws a chip of the list shifted from its place and faded: a chip sliding to a new place,
// coming in or going out.
class ResolutionChips::ChipShift : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void set(QPointF shift, double opacity) {
    if (shift == shift_ && opacity == opacity_) return;
    shift_ = shift;
    opacity_ = opacity;
    updateBoundingRect();
    update();
  }
  QPointF shift() const { return shift_; }
  double opacity() const { return opacity_; }
  QRectF boundingRectFor(const QRectF& rect) const override { return rect.united(rect.translated(shift_)); }

 protected:
  void draw(QPainter* painter) override {
    // The chip as drawn on the device, moved by the shift in device pixels.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QTransform& world = painter->worldTransform();
    const QPointF deviceShift = world.map(shift_) - world.map(QPointF());
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * std::clamp(opacity_, 0.0, 1.0));
    painter->drawPixmap(QPointF(offset) + deviceShift, pixmap);
    painter->restore();
  }

 private:
  QPointF shift_;
  double opacity_ = 1;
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
  // A pin or unpin reorders the chips, pinned first, on a spring of their own.
  connect(&model_, &DisplayModesModel::pinnedChanged, this, [this] { reflectModel(&pinMotion); });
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
  // The current chip moves between the header and the list: from where it is drawn now.
  const auto currentInList = [this]() -> PanelChip* {
    const auto it = std::find_if(chips_.begin(), chips_.end(), [](const PanelChip* chip) { return chip->isChecked(); });
    return it == chips_.end() ? nullptr : *it;
  };
  PanelChip* const from = expanded_ ? currentInList() : headerChip_;
  const std::optional<QPoint> travelFrom =
      from && from->isVisibleTo(this) ? std::optional(from->mapTo(this, QPoint())) : std::nullopt;
  expanded_ = !expanded_;
  reveal_.animateTo(expanded_ ? 1 : 0, toggleMotion);
  reflectModel();

  // The chip on its way is drawn by a stand-in above both; the real one waits unseen.
  retire(traveller_);
  traveller_ = nullptr;
  travelTarget_ = nullptr;
  PanelChip* const target = expanded_ ? currentInList() : headerChip_;
  if (travelFrom && target) {
    traveller_ = new PanelChip(target->text(), PanelChip::Kind::selected, this);
    traveller_->setTrailing(target->trailingTag(), target->trailingSymbols());
    traveller_->setAttribute(Qt::WA_TransparentForMouseEvents);
    traveller_->resize(target->sizeHint());
    traveller_->move(*travelFrom);
    traveller_->show();
    travelTarget_ = target;
    travelFrom_ = *travelFrom;
    target->setGraphicsEffect(new ChipShift(target));
    // Folding, the list keeps its chips while it goes out, but the current one has left it.
    if (PanelChip* left = expanded_ ? nullptr : currentInList()) {
      auto* gone = new ChipShift(left);
      gone->set({}, 0);
      left->setGraphicsEffect(gone);
    }
    travel_.jumpTo(0);
    travel_.animateTo(1, toggleMotion);
  }
  frame();
}

QPointF ResolutionChips::slideOf(const PanelChip* chip) const {
  const auto* shift = chip ? dynamic_cast<const ChipShift*>(chip->graphicsEffect()) : nullptr;
  return shift && shift->isEnabled() ? shift->shift() : QPointF();
}

double ResolutionChips::fadeOf(const PanelChip* chip) const {
  const auto* shift = chip ? dynamic_cast<const ChipShift*>(chip->graphicsEffect()) : nullptr;
  return shift && shift->isEnabled() ? shift->opacity() : 1;
}

void ResolutionChips::frame() {
  const double reveal = reveal_.value();
  fold_->setSymbolRotation(chevronTurn * std::clamp(reveal, 0.0, 1.0));
  // The list stays while it goes out and hides once it is out.
  list_->setVisible(expanded_ || reveal_.isRunning());
  listEffect_->setEnabled(reveal_.isRunning());
  listEffect_->setProgress(reveal);
  // The last change of the list: newcomers fade in, leavers fade out, the rest slide.
  const double change = change_.value();
  const bool changing = change_.isRunning();
  for (auto* chip : newcomerChips_)
    if (auto* shift = dynamic_cast<ChipShift*>(chip->graphicsEffect())) {
      shift->set({}, change);
      shift->setEnabled(changing);
    }
  for (const auto& slide : slides_)
    if (auto* shift = dynamic_cast<ChipShift*>(slide.chip->graphicsEffect())) {
      shift->set(QPointF(slide.from - slide.chip->pos()) * (1 - change), 1);
      shift->setEnabled(changing);
    }
  for (auto* chip : leavers_)
    if (auto* shift = dynamic_cast<ChipShift*>(chip->graphicsEffect())) shift->set({}, 1 - change);
  // (At rest at 0 only for the moment between setting up a change and starting it.)
  if (!changing && change >= 1) {
    for (auto* chip : leavers_) retire(chip);
    leavers_.clear();
    slides_.clear();
    newcomerChips_.clear();
  }
  // The current chip on its way between the header and the list.
  if (traveller_ && travelTarget_) {
    const QPointF to = travelTarget_->mapTo(this, QPoint());
    traveller_->move((QPointF(travelFrom_) + (to - QPointF(travelFrom_)) * travel_.value()).toPoint());
    traveller_->raise();
    if (auto* shift = dynamic_cast<ChipShift*>(travelTarget_->graphicsEffect())) shift->set({}, 0);
  }
  if (traveller_ && ((!travel_.isRunning() && travel_.value() >= 1) || !travelTarget_)) {
    retire(traveller_);
    traveller_ = nullptr;
    if (travelTarget_) travelTarget_->setGraphicsEffect(nullptr);
    travelTarget_ = nullptr;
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

void ResolutionChips::reflectModel(const Motion* change) {
  const auto pinned = model_.pinnedIDs(display_.id());
  const auto shown = lists(model_.groups(display_.id()), display_.currentMode(), pinned);

  // Where each chip is drawn now, for the chips to move from.
  std::vector<std::pair<std::string, PanelChip*>> before;
  for (std::size_t i = 0; i < chips_.size(); ++i) before.emplace_back(chipIDs_[i], chips_[i]);
  for (auto* chip : leavers_) retire(chip);
  leavers_.clear();
  slides_.clear();
  newcomerChips_.clear();

  if (travelTarget_ && travelTarget_ == headerChip_) travelTarget_ = nullptr;
  retire(headerChip_);
  headerChip_ = nullptr;
  chips_.clear();
  chipIDs_.clear();
  retire(more_);
  more_ = nullptr;

  const auto list = showsAll_ ? shown.all : shown.shortList;
  const auto kept = [&](const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const ResolutionGroup& group) { return group.id() == id; });
  };
  const bool animates = change && expanded_ && !shown.all.empty();
  for (auto& [id, old] : before) {
    if (old == travelTarget_) travelTarget_ = nullptr;
    if (!animates || kept(id)) {
      retire(old);
      continue;
    }
    // A chip taken away stays where it is, out of the layout, while it fades out.
    flow_->removeWidget(old);
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    old->setGraphicsEffect(new ChipShift(old));
    leavers_.push_back(old);
  }

  hiding_.offer(!shown.all.empty());
  if (shown.all.empty()) {
    for (auto* chip : leavers_) retire(chip);
    leavers_.clear();
    return;
  }

  fold_->setAccessibleName(expanded_ ? lessText : moreText);
  if (!expanded_ && shown.current) {
    headerChip_ = chip(*shown.current, pinned);
    headerLayout_->insertWidget(headerLayout_->indexOf(fold_), headerChip_);
  }
  // While folded the list is kept for its way out (and its next way in).
  for (const auto& group : list) {
    chips_.push_back(chip(group, pinned));
    chipIDs_.push_back(group.id());
    flow_->addWidget(chips_.back());
    if (!animates) continue;
    chips_.back()->setGraphicsEffect(new ChipShift(chips_.back()));
    const auto old =
        std::find_if(before.begin(), before.end(), [&](const auto& entry) { return entry.first == group.id(); });
    if (old == before.end())
      newcomerChips_.push_back(chips_.back());
    else
      slides_.push_back({chips_.back(), old->second->pos() + slideOf(old->second).toPoint()});
  }
  if (shown.shortList.size() < shown.all.size()) {
    more_ = new PanelChip(showsAll_ ? lessText : moreText);
    connect(more_, &QAbstractButton::clicked, this, [this] {
      showsAll_ = !showsAll_;
      reflectModel(&showAllMotion);
    });
    flow_->addWidget(more_);
  }
  if (animates) {
    change_.jumpTo(0);
    change_.animateTo(1, *change);
  }
  frame();
}

}  // namespace tarnivox
