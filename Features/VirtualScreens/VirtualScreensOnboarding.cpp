/*
 * Walks the user through a fixed-size view of four pages and ends by adding a virtual screen to
 * the model. `go` is the one place where the step changes; it moves the pages and the dots
 * together, starts or puts away the entrance of the reason cards, and then calls `reflect`.
 * `reflect` derives the visible buttons, the chosen chip, the preview and the error line from the
 * step, the selected and hovered sizes and the model, so whatever changes one of these calls it
 * afterwards. The view does not close itself: it calls `onClose` and leaves that to its owner.
 */
#include "Features/VirtualScreens/VirtualScreensOnboarding.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Features/VirtualScreens/RowParts.hpp"
#include "Features/VirtualScreens/SymbolDisc.hpp"
#include "Features/VirtualScreens/VirtualScreenScene.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PopoverSteps.hpp"
#include "Shared/Controls/StepDots.hpp"
#include "Shared/Controls/StepFooter.hpp"
#include "Shared/Controls/StepPages.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

using PopoverSteps::margin;
constexpr int pageSpacing = 14;
constexpr int artSpacing = 10;
constexpr int artHeight = 150;
constexpr int chipSpacing = 6;
constexpr int chipsGap = 10;
constexpr double reasonRadius = 14;
constexpr int reasonPadding = 10;
constexpr double reasonDrop = 10;
// A spring can run past its target, which is why `applyReason` clamps the opacity.
const Motion reasonMotion = Motion::spring(0.5, 0.8);

struct Reason {
  const char* symbol;
  const char* title;
  const char* detail;
};
// The position in this table is also the index into `reasons_` and `reasonShown_`, and it sets how
// long a card waits before it enters.
constexpr std::array<Reason, 4> reasons{{
    {"record.circle", "Запись и трансляции",
     "OBS, запись экрана или созвон могут показывать именно этот экран — в нужном разрешении, даже 4K, независимо от "
     "вашего экрана."},
    {"macwindow.on.rectangle", "Место для фоновых окон", "Уберите туда то, что должно работать, но не мешать."},
    {"aspectratio", "Другое разрешение", "Через запись видно, как приложение выглядит на экране другого размера."},
    {"pip", "Смотреть его в окне",
     "Кнопка рядом с экраном открывает живое окно: видно, что на нём, и туда можно перетаскивать окна."},
}};

// A page of one step: its title over what follows, 10 points apart.
std::pair<QWidget*, QVBoxLayout*> titledPage(const QString& title) {
  // Made without a parent: the caller hands the page to `pages_` or to another layout, which takes
  // it over.
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(artSpacing);
  auto* heading = new QLabel(title, page);
  heading->setFont(Panel::titleFont());
  column->addWidget(heading);
  return {page, column};
}

// The text is taken as plain, so that characters such as "<" are shown and not read as markup.
QLabel* wrapping(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  return label;
}

// Holds one reason row in its layout place, drawn `drop` points lower while it enters.
class DroppingSlot : public QWidget {
 public:
  // Takes the content over as its child. `applyReason` relies on this when it reaches the slot
  // through the card's parent.
  explicit DroppingSlot(QWidget* content) : content_(content) {
    content->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  void setDrop(double drop) {
    // Whole points only: half shown, a card is (1 − 0.5) × 10 = 5 points low.
    drop_ = int(std::lround(drop));
    place();
  }
  QSize sizeHint() const override { return content_->sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return content_->heightForWidth(width); }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  // Only the content moves; the slot keeps its size and place, so the layout is not redone while a
  // card drops in. What hangs below the slot's bottom edge is clipped by it.
  void place() { content_->setGeometry(0, drop_, width(), height()); }
  QWidget* content_;
  int drop_ = 0;
};

// A plain button in the caption look, with the pointing hand over it.
class CaptionButton : public QAbstractButton {
 public:
  CaptionButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own the button leaves the keyboard to the onboarding view, whose
    // `keyPressEvent` handles Return.
    setFocusPolicy(Qt::NoFocus);
    setFont(Panel::captionFont());
  }
  QSize sizeHint() const override {
    // Rounded up, so that a text 70.2 points wide gets 71 and is not cut. `adjustSize` in the
    // onboarding's constructor takes its size from here.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (isDown()) painter.setOpacity(0.7);
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

// The order matters in three places: `presetChips_` runs parallel to it, the chips' "presetIndex"
// property points into it, and the initial selection is its second entry.
const std::array<VirtualScreensOnboarding::SizePreset, 3> VirtualScreensOnboarding::presets{{
    {1920, 1080, false},
    {2560, 1440, true},
    {3840, 2160, true},
}};

QString VirtualScreensOnboarding::label(const SizePreset& preset) {
  return QStringLiteral("%1×%2").arg(preset.width).arg(preset.height) +
         (preset.hiDPI ? QStringLiteral(" HiDPI") : QString());
}

VirtualScreensOnboarding::VirtualScreensOnboarding(VirtualScreensModel& model, bool animates,
                                                   std::function<void()> onCustomSize, std::function<void()> onMore,
                                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), model_(model), animates_(animates), onCustomSize_(std::move(onCustomSize)),
      onMore_(std::move(onMore)), onClose_(std::move(onClose)) {
  // Fixed before anything is placed, because the skip button further down is positioned from
  // `width()`.
  setFixedSize(fixedSize);
  setFocusPolicy(Qt::StrongFocus);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(pageSpacing);

  ghostScene_ = new VirtualScreenScene(VirtualScreenScene::Kind::ghost, animates_);
  lostScene_ = new VirtualScreenScene(VirtualScreenScene::Kind::lost, animates_);
  // Pages are added in the order of `Step`, since `go` uses the number of the step as the index of
  // the page. A new step needs its place in both.
  pages_ = new StepPages(PopoverSteps::pageMotion(), this);
  pages_->addPage(illustrated(QStringLiteral("Экран, которого нет"), ghostScene_,
                                QStringLiteral("Система думает, что подключён ещё один монитор: у него своя панель задач и "
                                               "рабочий стол, туда можно перетаскивать окна. Но физически его нет, "
                                               "поэтому картинку с него не видно.")));
  pages_->addPage(whyPage());
  pages_->addPage(illustrated(
      QStringLiteral("Если окно потерялось"), lostScene_,
      QStringLiteral("Окна и курсор могут уехать на невидимый экран. Чтобы вернуть, ведите курсор обратно к краю, у "
                     "которого виртуальный экран стоит в «Столе», или удалите виртуальный экран — система сама "
                     "перенесёт окна на настоящий.")));
  pages_->addPage(sizePage());
  column->addWidget(pages_, 1);

  // The footer: "Назад" or "Подробнее", the step dots in the middle, "Дальше" or "Создать".
  auto* footer = PopoverSteps::addFooter(*this, *column, int(Step::size) + 1, QStringLiteral("Создать"),
                                         [this](int steps) { go(steps); }, onMore_);
  back_ = footer->back();
  more_ = footer->more();
  next_ = footer->next();
  create_ = footer->finish();
  dots_ = &footer->dots();
  connect(create_, &QAbstractButton::clicked, this, [this] { create(); });

  auto* skip = new CaptionButton(QStringLiteral("Пропустить"), this);
  skip->adjustSize();
  // The button lies outside the layout, in the top right corner over the pages. It needs its final
  // size first, as its left edge is the view's width less the margin and its own width.
  skip->move(width() - margin - skip->width(), margin);
  connect(skip, &QAbstractButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  skip_ = skip;

  connect(&model_, &VirtualScreensModel::lastErrorChanged, this, [this] { reflect(); });
  // Must come after all pages and the footer are built: it touches the widgets of every step.
  reflect();
}

// Asked again at each move instead of being stored, so that an answer that changes while the view
// is open takes effect with the next step.
bool VirtualScreensOnboarding::animatesNow() const { return PopoverSteps::moves(animates_); }

QWidget* VirtualScreensOnboarding::illustrated(const QString& title, QWidget* art, const QString& body) {
  auto [page, column] = titledPage(title);
  auto* frame = new StepCard(PopoverSteps::artRadius, page);
  frame->setFixedHeight(artHeight);
  auto* inside = new QVBoxLayout(frame);
  inside->setContentsMargins(0, 0, 0, 0);
  art->setParent(frame);
  inside->addWidget(art);
  column->addWidget(frame);
  column->addWidget(wrapping(body, Panel::systemFont(PopoverSteps::paragraphPoints), page));
  // This stretch has to stay the last item: `sizePage` removes the last item of the page it gets
  // from here.
  column->addStretch(1);
  return page;
}

QWidget* VirtualScreensOnboarding::whyPage() {
  auto [page, column] = titledPage(QStringLiteral("Зачем он нужен"));
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    const auto& reason = reasons[i];
    auto* card = new StepCard(reasonRadius, page);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(reasonPadding, reasonPadding, reasonPadding, reasonPadding);
    row->setSpacing(artSpacing);
    row->addWidget(new SymbolDisc(QString::fromUtf8(reason.symbol), card), 0, Qt::AlignTop);
    row->addLayout(
        RowParts::nameAndCaption(QString::fromUtf8(reason.title), QString::fromUtf8(reason.detail), card), 1);
    // The effect is switched on only while a card is not fully shown. At rest the card is painted
    // directly, without the detour through the effect.
    auto* fade = new QGraphicsOpacityEffect(card);
    fade->setOpacity(1);
    fade->setEnabled(false);
    card->setGraphicsEffect(fade);
    // Entered before the animated value is made, because that value's callback looks the card up
    // under the same index.
    reasons_.push_back(card);
    auto* slot = new DroppingSlot(card);
    slot->setParent(page);
    // The captions wrap, so a card's height depends on its width; the policy says the same as the
    // slot's own `hasHeightForWidth`.
    QSizePolicy policy = slot->sizePolicy();
    policy.setHeightForWidth(true);
    slot->setSizePolicy(policy);
    column->addWidget(slot);
    reasonShown_.push_back(std::make_unique<AnimatedValue>([this, i] { applyReason(i); }, 1));
  }
  column->addStretch(1);
  return page;
}

QWidget* VirtualScreensOnboarding::sizePage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  sizeScene_ = new SizeScene(selected_);
  auto* art = illustrated(QStringLiteral("Выберите размер"), sizeScene_,
                          QStringLiteral("HiDPI — чёткий текст: вдвое больше точек на каждую букву. Экран можно удалить в любой момент."));
  // The illustrated page ends in a stretch; here the chips follow it 10 points lower.
  delete art->layout()->takeAt(art->layout()->count() - 1);
  column->addWidget(art);
  column->addSpacing(chipsGap);

  auto* chips = new QWidget(page);
  auto* flow = new FlowLayout(chipSpacing, chips);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& preset : presets) {
    auto* chip = new PanelChip(label(preset), PanelChip::Kind::plain, chips);
    // The count before the chip is added is its index: 0 for the first, 2 for the last.
    // `eventFilter` reads it to find the preset under the pointer.
    chip->setProperty("presetIndex", int(presetChips_.size()));
    chip->installEventFilter(this);
    connect(chip, &QAbstractButton::clicked, this, [this, preset] {
      selected_ = preset;
      reflect();
    });
    flow->addWidget(chip);
    presetChips_.push_back(chip);
  }
  // Not entered in `presetChips_` and given no index, so it is never drawn as selected and leaves
  // the preview alone when hovered.
  auto* custom = new PanelChip(QStringLiteral("Свой размер…"), PanelChip::Kind::plain, chips);
  connect(custom, &QAbstractButton::clicked, this, [this] {
    if (onCustomSize_) onCustomSize_();
  });
  flow->addWidget(custom);
  column->addWidget(chips);
  column->addSpacing(chipSpacing);
  error_ = RowParts::errorLine(page);
  column->addWidget(error_);
  column->addStretch(1);
  return page;
}

void VirtualScreensOnboarding::go(int steps) {
  // From the first step −1 gives −1 and from the last +1 gives 4; both are ignored, so callers
  // need not check where they are.
  const int target = int(step_) + steps;
  if (target < 0 || target > int(Step::size)) return;
  const Step before = step_;
  step_ = Step(target);
  // The page that goes is pictured as it stands before its reasons are put away.
  pages_->setCurrent(int(step_), animatesNow());
  dots_->setCurrent(int(step_), animatesNow());
  if (before == Step::why) showReasons(false);
  if (step_ == Step::why) showReasons(true);
  reflect();
}

void VirtualScreensOnboarding::showReasons(bool shown) {
  // Entrances still waiting from an earlier visit are let go first; one that started late would
  // bring up a card that has just been hidden.
  reasonDelays_.clear();
  for (std::size_t i = 0; i < reasonShown_.size(); ++i) {
    auto& value = *reasonShown_[i];
    if (!shown || !animatesNow()) {
      // Leaving hides them for the next entrance; without motion they are simply there.
      value.jumpTo(shown || !animatesNow() ? 1 : 0);
      continue;
    }
    value.jumpTo(0);
    // The cards follow one another: they start after 0.15, 0.3, 0.45 and 0.6 seconds. The callback
    // may hold a reference to the value, because each value lives in its own allocation and
    // `reasonDelays_`, declared later, is destroyed before it.
    const auto delay = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(0.15 + 0.15 * double(i)));
    reasonDelays_.push_back(
        AnimationDriver::shared().clock().schedule(delay, [&value] { value.animateTo(1, reasonMotion); }));
  }
}

// Turns one animated value into opacity and drop. At 0.4 the card is 40% opaque and 6 points low;
// at 1.1, past the target, it is fully opaque, its effect is off and it stands 1 point high. Both
// casts rest on what `whyPage` built.
void VirtualScreensOnboarding::applyReason(std::size_t index) {
  auto* effect = static_cast<QGraphicsOpacityEffect*>(reasons_[index]->graphicsEffect());
  const double shown = reasonShown_[index]->value();
  effect->setOpacity(std::clamp(shown, 0.0, 1.0));
  effect->setEnabled(shown < 1);
  static_cast<DroppingSlot*>(reasons_[index]->parentWidget())->setDrop((1 - shown) * reasonDrop);
}

void VirtualScreensOnboarding::performDefault() {
  if (step_ == Step::size) {
    // Return has to respect the disabled button, as it does not go through a click.
    if (create_->isEnabled()) create();
  } else {
    go(1);
  }
}

void VirtualScreensOnboarding::create() {
  model_.add(selected_.width, selected_.height, selected_.hiDPI);
  // `add` has set or cleared the error by the time it returns, so the error tells whether it
  // worked. On failure the view stays open and shows it. Closing comes last, since the owner may
  // take this view down in answer.
  if (!model_.lastError() && onClose_) onClose_();
}

void VirtualScreensOnboarding::hover(const std::optional<SizePreset>& preset) {
  hovered_ = preset;
  reflect();
}

void VirtualScreensOnboarding::leave(const SizePreset& preset) {
  // If the pointer has already entered another chip, that chip's preset is the hovered one and a
  // late leave from the old chip must not clear it.
  if (hovered_ == preset) hover(std::nullopt);
}

void VirtualScreensOnboarding::reflect() {
  const bool last = step_ == Step::size;
  skip_->setVisible(!last);
  back_->setVisible(step_ != Step::what);
  more_->setVisible(step_ == Step::what && bool(onMore_));
  next_->setVisible(!last);
  create_->setVisible(last);
  create_->setEnabled(model_.isSupported());
  for (std::size_t i = 0; i < presetChips_.size(); ++i)
    presetChips_[i]->setKind(presets[i] == selected_ ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  // The hovered size is previewed before the selected one; when the pointer leaves, the preview
  // falls back to the selection.
  sizeScene_->setPreset(hovered_.value_or(selected_), animatesNow());
  error_->setText(model_.lastError().value_or(QString()));
  error_->setVisible(model_.lastError().has_value());
  // Raised last, so that the button stays above the pages it overlaps and remains clickable.
  skip_->raise();
}

void VirtualScreensOnboarding::keyPressEvent(QKeyEvent* event) {
  // The main Return key and the one on the number pad count alike; other keys go on to the base
  // class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    performDefault();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool VirtualScreensOnboarding::eventFilter(QObject* watched, QEvent* event) {
  // An object without the property yields an invalid variant and is passed over. The chip still
  // receives its enter and leave events, because the base class's answer is returned.
  if (const QVariant index = watched->property("presetIndex"); index.isValid()) {
    const auto& preset = presets[std::size_t(index.toInt())];
    if (event->type() == QEvent::Enter) hover(preset);
    if (event->type() == QEvent::Leave) leave(preset);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tarnivox
