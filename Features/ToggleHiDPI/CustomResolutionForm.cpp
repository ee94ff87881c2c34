/*
 * Builds the form's widgets and keeps them in step with a draft. Edits go through readFields()
 * into the draft, and reflect() then redraws the message, the add button and the spinner from the
 * draft and the sizes the model has saved. Adding runs as a coroutine that may outlast the form,
 * with working_ blocking a second start until it ends. Cancel, Escape and a finished addition
 * leave through the done_ callback.
 */
#include "Features/ToggleHiDPI/CustomResolutionForm.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QIntValidator>
#include <QVBoxLayout>

#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// Whole numbers up to the largest side: a keystroke that would make anything else is not taken
// (the plain integer validator lets a number above its top through while it has as many digits).
class SideValidator : public QIntValidator {
 public:
  // The range starts at 0 rather than at the smallest usable size, so the lower limit is left to
  // the draft, which can explain it in words.
  explicit SideValidator(QObject* parent)
      : QIntValidator(0, static_cast<int>(CustomResolutionDraft::largestNumber), parent) {}
  State validate(QString& input, int& position) const override {
    const State state = QIntValidator::validate(input, position);
    // With a top of 65535, 70000 has as many digits and comes back as Intermediate; number()
    // refuses it, so the key is not taken. Empty text stays Intermediate, otherwise a field could
    // not be cleared.
    if (state == Intermediate && !input.isEmpty() && !CustomResolutionDraft::number(input)) return Invalid;
    return state;
  }
};

}  // namespace

CustomResolutionForm::CustomResolutionForm(HiDPIModel& model, Display display, SmoothScale scale,
                                           std::function<void()> done, QWidget* parent)
    : QWidget(parent), model_(model), display_(std::move(display)), done_(std::move(done)) {
  draft_.scale = scale;
  setFixedWidth(width);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);

  auto* heading = new QLabel(title(), this);
  heading->setFont(Panel::nameFont());
  column->addWidget(heading);

  auto* sizes = new QHBoxLayout;
  sizes->setSpacing(rowSpacing);
  const auto field = [this](const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setPlaceholderText(name);
    edit->setAccessibleName(name);
    edit->setFixedWidth(fieldWidth);
    // Digits of one width, so that the numbers do not shift as they are typed.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed-width font keeps its family but takes the caption's size, to match the labels
    // around it.
    digits.setPointSizeF(Panel::captionFont().pointSizeF());
    edit->setFont(digits);
    edit->setValidator(new SideValidator(edit));
    connect(edit, &QLineEdit::textChanged, this, [this] { readFields(); });
    return edit;
  };
  width_ = field(QStringLiteral("Ширина"));
  height_ = field(QStringLiteral("Высота"));
  sizes->addWidget(width_);
  auto* times = new QLabel(QStringLiteral("×"), this);
  times->setFont(Panel::captionFont());
  times->setForegroundRole(QPalette::PlaceholderText);
  sizes->addWidget(times);
  sizes->addWidget(height_);
  sizes->addStretch(1);
  column->addLayout(sizes);

  auto* ratios = new QHBoxLayout;
  ratios->setSpacing(rowSpacing);
  for (const auto& shortcut : CustomResolutionDraft::shortcuts) {
    const QString name = QString::fromUtf8(shortcut.name.data(), static_cast<qsizetype>(shortcut.name.size()));
    auto* chip = new PanelChip(name, PanelChip::Kind::plain, this);
    chip->setToolTip(QStringLiteral("Высота по ширине для ") + name);
    connect(chip, &QAbstractButton::clicked, this, [this, shortcut] {
      draft_.apply(shortcut);
      // Writing the fields reads them back into the draft.
      width_->setText(QString::number(*draft_.width));
      height_->setText(QString::number(*draft_.height));
    });
    ratios->addWidget(chip);
    shortcuts_.push_back(chip);
  }
  ratios->addStretch(1);
  column->addLayout(ratios);

  auto* sharp = new QHBoxLayout;
  auto* sharpLabel = new QLabel(QStringLiteral("Чёткий (HiDPI)"), this);
  sharpLabel->setFont(Panel::captionFont());
  sharp->addWidget(sharpLabel);
  sharp->addStretch(1);
  sharp->addSpacing(8);
  hiDPI_ = new PanelSwitch(QStringLiteral("Чёткий (HiDPI)"), this);
  // Checked before the signal is connected: reflect() uses the message, spinner and add button,
  // which do not exist yet at this point. The draft's flag already starts as true, so both agree.
  hiDPI_->setChecked(true);
  connect(hiDPI_, &QAbstractButton::toggled, this, [this](bool on) {
    draft_.hiDPI = on;
    reflect();
  });
  sharp->addWidget(hiDPI_);
  column->addLayout(sharp);

  // The limit is halved because a HiDPI size takes two pixels per point on each side: a backing of
  // at most 5120 × 2880 pixels allows 2560 × 1440 points.
  auto* caption = Panel::captionLabel(
      QStringLiteral("Размер в точках — «выглядит как». Чёткий рисуется с удвоенной детализацией, но не больше %1 × %2")
          .arg(scale.maxPixels.width / 2)
          .arg(scale.maxPixels.height / 2),
      this);
  caption->setWordWrap(true);
  column->addWidget(caption);

  message_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString(), this);
  column->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(rowSpacing);
  buttons->addStretch(1);
  spinner_ = new WorkingSpinner(this);
  buttons->addWidget(spinner_);
  cancel_ = new PanelChip(QStringLiteral("Отмена"), PanelChip::Kind::plain, this);
  connect(cancel_, &QAbstractButton::clicked, this, [this] {
    if (done_) done_();
  });
  buttons->addWidget(cancel_);
  add_ = new PanelChip(QStringLiteral("Добавить"), PanelChip::Kind::selected, this);
  connect(add_, &QAbstractButton::clicked, this, [this] { addResolution(); });
  buttons->addWidget(add_);
  column->addLayout(buttons);

  // The saved list can change while the form is open, which can make the typed size a duplicate or
  // free it again.
  connect(&model_, &HiDPIModel::customResolutionsChanged, this, [this] { reflect(); });
  // Comes last, since reflect() needs the widgets created above. With both fields empty it leaves
  // the add button disabled and the message hidden.
  reflect();
}

QString CustomResolutionForm::message() const { return message_->text(); }

// Both fields are read again whichever one changed. Text that is no number clears its side of the
// draft, which disables adding until it is corrected.
void CustomResolutionForm::readFields() {
  draft_.width = CustomResolutionDraft::number(width_->text());
  draft_.height = CustomResolutionDraft::number(height_->text());
  reflect();
}

// Asks the model for the saved sizes on each call instead of keeping a copy. It has to run after a
// change to the draft or to working_, as nothing else updates these widgets.
void CustomResolutionForm::reflect() {
  const auto saved = model_.customResolutions(display_.id());
  const auto line = draft_.message(saved);
  message_->setText(line.value_or(QString()));
  message_->setVisible(line.has_value());
  add_->setEnabled(draft_.canAdd(saved) && !working_);
  spinner_->setVisible(working_);
  spinner_->setSpinning(working_);
}

void CustomResolutionForm::addResolution() {
  // Checks again instead of relying on the button's state, so a second call during the work, or
  // one with a size that cannot be added, does nothing. It also guarantees that resolution() has a
  // value below.
  if (working_ || !draft_.canAdd(model_.customResolutions(display_.id()))) return;
  working_ = true;
  reflect();
  (void)add(this, &model_, *draft_.resolution(), display_);
}

// Static, with a guarded pointer in place of this: the popover may close and delete the form while
// the model is still working. The size and the display are passed by value so that they outlive
// the caller.
QCoro::Task<> CustomResolutionForm::add(QPointer<CustomResolutionForm> self, HiDPIModel* model,
                                        CustomResolution resolution, Display display) {
  co_await model->addCustom(resolution, std::move(display));
  if (!self) co_return;
  self->working_ = false;
  self->reflect();
  // The last step, because the callback may destroy the form. It runs whether or not HiDPI came
  // on, as addCustom() reports no result here.
  if (self->done_) self->done_();
}

// Receives the keys that the focused child leaves unhandled. Returning without the base call keeps
// the event accepted, so Escape and Return do not travel on to the parent, even when Return finds
// the add button disabled.
void CustomResolutionForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (done_) done_();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (add_->isEnabled()) addResolution();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CustomResolutionForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typing can start at once, with the width first.
  width_->setFocus();
}

void CustomResolutionForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A plain child widget paints no background by itself, so the form fills its own.
  painter.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace tarnivox
