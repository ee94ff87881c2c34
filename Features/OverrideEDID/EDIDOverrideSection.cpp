/*
 * Turns a column of fields into an EDIDPatch and passes it to EDIDOverrideModel to install, keep,
 * revert or remove. The model's signals land in reflectModel(), which refreshes hints, banner,
 * error and footnote and ends with reflectDraft(); edits go straight to reflectDraft(), which
 * rebuilds the summary and the button states. The draft is not stored: draft() reads it from the
 * widgets each time, and only the added timings live in a member, timings_. The constructor has to
 * create the widgets before it connects and fills them, because both reflect methods use them
 * without null checks.
 */
#include "Features/OverrideEDID/EDIDOverrideSection.hpp"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Display/EDID.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/ConfirmQuestion.hpp"
#include "Shared/Controls/NumberField.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {
namespace {

// Numbered markers are filled lowest first, so the arguments go in as width, height, rate: 2560,
// 1440 and 75 give "2560×1440 @ 75 Гц".
QString timingText(std::int64_t width, std::int64_t height, std::int64_t rate) {
  return QStringLiteral("%1×%2 @ %3 Гц").arg(width).arg(height).arg(rate);
}

// Widens a field's value to the integer type of the patch and keeps an empty field empty, so
// draft() can tell a blank from a number.
std::optional<std::int64_t> toInt64(std::optional<int> value) {
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

// The list of changes, on a faint accent card.
class EDIDOverrideSection::Summary : public QWidget {
 public:
  explicit Summary(QWidget* parent) : QWidget(parent) {
    lines_ = new QVBoxLayout(this);
    lines_->setContentsMargins(summaryPadding, summaryPadding, summaryPadding, summaryPadding);
    lines_->setSpacing(summarySpacing);
  }
  // reflectDraft() adds its rows to this layout, and clear() empties the same one before each
  // rebuild.
  QVBoxLayout* lines() const { return lines_; }
  void clear() {
    while (auto* item = lines_->takeAt(0)) {
      if (auto* widget = item->widget()) {
        // A button of a line may be the one being clicked: gone from sight now, deleted later.
        widget->hide();
        widget->deleteLater();
      }
      // takeAt() gives up the layout item but not its widget, which is still a child of the
      // summary. Item and widget are therefore freed separately.
      delete item;
    }
  }

 protected:
  // Qt paints a parent before its children, so the card ends up beneath the rows of text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), summaryRadius, summaryRadius);
    painter.fillPath(card, Panel::withOpacity(Panel::accent(), summaryOpacity));
  }

 private:
  QVBoxLayout* lines_;
};

const QString EDIDOverrideSection::confirmTitle = QStringLiteral("Установить переопределение EDID?");

// The seconds come from the same constant that is passed to the banner, so the question and the
// countdown name the same time.
QString EDIDOverrideSection::confirmMessage() {
  return QStringLiteral(
             "Экран мигнёт или на несколько секунд погаснет. Если картинка не вернулась, ничего не нажимайте: через %1 с "
             "вернётся прежний EDID")
      .arg(EDIDOverrideModel::confirmSeconds);
}

// Builds the widgets, wires them, then loads. The model is held by reference and must outlive the
// section. The hardwareKey argument is moved from in the initializer list, so the body may only
// use hardwareKey_.
EDIDOverrideSection::EDIDOverrideSection(DisplayID display, std::string hardwareKey, EDIDOverrideModel& model,
                                         QWidget* parent)
    : QWidget(parent), display_(display), hardwareKey_(std::move(hardwareKey)), model_(model) {
  // Only the default: requestInstall() calls whatever confirm holds at that moment, so it can be
  // replaced after construction.
  confirm = [this](const QString& title, const QString& message) { return askToConfirm(this, title, message, QStringLiteral("Установить")); };
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(columnSpacing);

  // RGB only.
  rgbRow_ = new QWidget(this);
  auto* rgbLine = new QHBoxLayout(rgbRow_);
  rgbLine->setContentsMargins(0, 0, 0, 0);
  auto* rgbText = new QVBoxLayout;
  rgbText->setSpacing(2);
  auto* rgbTitle = new QLabel(QStringLiteral("Только RGB"), rgbRow_);
  rgbTitle->setFont(Panel::nameFont());
  rgbText->addWidget(rgbTitle);
  auto* rgbCaption = Panel::captionLabel(
      QStringLiteral("Если цвета блёклые, с розовым или зелёным оттенком, а текст размыт — система выбрала YCbCr. "
                     "Режимы, которые монитор принимает только в YCbCr 4:2:0, пропадут"),
      rgbRow_);
  rgbCaption->setWordWrap(true);
  rgbText->addWidget(rgbCaption);
  rgbLine->addLayout(rgbText, 1);
  rgb_ = new PanelSwitch(QString(), rgbRow_);
  rgb_->setAccessibleName(QStringLiteral("Только RGB"));
  rgbLine->addWidget(rgb_, 0, Qt::AlignTop);
  column_->addWidget(rgbRow_);

  // The fields.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(gridColumnSpacing);
  grid->setVerticalSpacing(gridRowSpacing);
  // With wrapping off a row label keeps its full width, and the stretch on column 1 further down
  // gives the spare room to the fields.
  const auto rowLabel = [this](const QString& text) {
    auto* label = Panel::captionLabel(text, this);
    label->setWordWrap(false);
    return label;
  };
  // The closing stretch takes the leftover width, so the parts stay packed at the leading edge.
  // The row has no parent yet; the grid adopts it in addLayout().
  const auto partsRow = [](std::initializer_list<QWidget*> parts) {
    auto* row = new QHBoxLayout;
    row->setSpacing(partSpacing);
    for (auto* part : parts) row->addWidget(part);
    row->addStretch(1);
    return row;
  };
  name_ = new QLineEdit(this);
  name_->setFont(Panel::captionFont());
  name_->setMaximumWidth(nameFieldWidth);
  name_->setAccessibleName(QStringLiteral("Название"));
  widthCM_ = new NumberField(QStringLiteral("Ширина"), this);
  heightCM_ = new NumberField(QStringLiteral("Высота"), this);
  nativeWidth_ = new NumberField(QStringLiteral("Ширина"), this);
  nativeHeight_ = new NumberField(QStringLiteral("Высота"), this);
  nativeRate_ = new NumberField(QStringLiteral("Частота"), this);
  newWidth_ = new NumberField(QStringLiteral("Ширина"), this);
  newHeight_ = new NumberField(QStringLiteral("Высота"), this);
  newRate_ = new NumberField(QStringLiteral("Частота"), this);
  // These three hints are fixed, unlike those of the size and native fields, which reflectModel()
  // takes from the display's own EDID.
  newWidth_->setHint(2560);
  newHeight_->setHint(1440);
  newRate_->setHint(75);
  add_ = new PanelChip(QStringLiteral("Добавить"), PanelChip::Kind::plain, this);
  grid->addWidget(rowLabel(QStringLiteral("Название")), 0, 0);
  grid->addLayout(partsRow({name_}), 0, 1);
  grid->addWidget(rowLabel(QStringLiteral("Размер, см")), 1, 0);
  grid->addLayout(partsRow({widthCM_, NumberField::sign(QStringLiteral("×"), this), heightCM_}), 1, 1);
  grid->addWidget(rowLabel(QStringLiteral("Родное разрешение")), 2, 0);
  grid->addLayout(partsRow({nativeWidth_, NumberField::sign(QStringLiteral("×"), this), nativeHeight_, NumberField::sign(QStringLiteral("@"), this),
                            nativeRate_, NumberField::sign(QStringLiteral("Гц"), this)}),
                  2, 1);
  grid->addWidget(rowLabel(QStringLiteral("Новый режим")), 3, 0);
  grid->addLayout(partsRow({newWidth_, NumberField::sign(QStringLiteral("×"), this), newHeight_, NumberField::sign(QStringLiteral("@"), this),
                            newRate_, NumberField::sign(QStringLiteral("Гц"), this), add_}),
                  3, 1);
  grid->setColumnStretch(1, 1);
  column_->addLayout(grid);

  auto* nativeCaption = Panel::captionLabel(
      QStringLiteral("Родное разрешение система считает разрешением матрицы: от него строятся масштабированные режимы и "
                     "режим по умолчанию. Новые режимы появятся среди разрешений, если монитор и кабель их потянут"),
      this);
  nativeCaption->setWordWrap(true);
  column_->addWidget(nativeCaption);

  summary_ = new Summary(this);
  column_->addWidget(summary_);

  // Install and remove share one parent widget, so reflectModel() can hide both in one step while
  // a change awaits its confirmation.
  buttons_ = new QWidget(this);
  auto* buttonRow = new QHBoxLayout(buttons_);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(buttonSpacing);
  install_ = new PanelChip(QStringLiteral("Установить…"), PanelChip::Kind::plain, buttons_);
  remove_ = new PanelChip(QStringLiteral("Удалить переопределение"), PanelChip::Kind::plain, buttons_);
  remove_->setSymbol(QStringLiteral("trash"));
  buttonRow->addWidget(install_);
  buttonRow->addWidget(remove_);
  buttonRow->addStretch(1);
  column_->addWidget(buttons_);

  // Both answers act on the model alone. The banner goes away when reflectModel() next finds no
  // pending change for this key.
  banner_ = new ConfirmChange(
      QStringLiteral("Оставить новый EDID?"), EDIDOverrideModel::confirmSeconds, [this] { model_.keep(); },
      [this] { model_.revert(); }, this);
  column_->addWidget(banner_);

  error_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString(), this);
  column_->addWidget(error_);
  footnote_ = Panel::captionLabel(QString(), this);
  footnote_->setWordWrap(true);
  column_->addWidget(footnote_);

  // toggled also fires when code calls setChecked(), while textEdited fires for the user's typing
  // but not for setText(). Filling the name from a kept patch therefore causes no redraw of its
  // own.
  connect(rgb_, &QAbstractButton::toggled, this, [this] { reflectDraft(); });
  connect(name_, &QLineEdit::textEdited, this, [this] { reflectDraft(); });
  for (auto* field : {widthCM_, heightCM_, nativeWidth_, nativeHeight_, nativeRate_, newWidth_, newHeight_, newRate_})
    connect(field, &NumberField::valueEdited, this, [this] { reflectDraft(); });
  connect(add_, &QAbstractButton::clicked, this, &EDIDOverrideSection::addTiming);
  connect(install_, &QAbstractButton::clicked, this, &EDIDOverrideSection::requestInstall);
  connect(remove_, &QAbstractButton::clicked, this, [this] { model_.remove(hardwareKey_, display_); });
  // One handler serves all four signals, because reflectModel() reads the model's state anew and
  // needs no arguments from them.
  connect(&model_, &EDIDOverrideModel::pendingChanged, this, &EDIDOverrideSection::reflectModel);
  connect(&model_, &EDIDOverrideModel::errorsChanged, this, &EDIDOverrideSection::reflectModel);
  connect(&model_, &EDIDOverrideModel::savedChanged, this, &EDIDOverrideSection::reflectModel);
  connect(&model_, &EDIDOverrideModel::originalsChanged, this, &EDIDOverrideSection::reflectModel);

  // Loading: the display's own EDID, then the kept edits in the fields.
  model_.load(display_, hardwareKey_);
  fillFromKeptPatch();
  // Called directly as well, so that the first state is drawn even if load() signalled nothing.
  // The connections above already exist by then, so an EDID that arrives later comes in through
  // originalsChanged.
  reflectModel();
}

// Puts the kept patch into the fields; with none kept, a default EDIDPatch takes its place and its
// absent parts leave the fields empty. Only the constructor calls this, so later model signals do
// not overwrite what the user has typed.
void EDIDOverrideSection::fillFromKeptPatch() {
  const auto kept = model_.patch(hardwareKey_).value_or(EDIDPatch{});
  rgb_->setChecked(kept.forceRGB);
  name_->setText(kept.name ? QString::fromStdString(*kept.name) : QString());
  widthCM_->setValue(kept.size ? std::optional<int>(static_cast<int>(kept.size->widthCM)) : std::nullopt);
  heightCM_->setValue(kept.size ? std::optional<int>(static_cast<int>(kept.size->heightCM)) : std::nullopt);
  // Added timings have no fields of their own, so they go into timings_, from where draft() copies
  // them back.
  timings_ = kept.extraTimings;
  const auto native = kept.native;
  nativeWidth_->setValue(native ? std::optional<int>(static_cast<int>(native->width)) : std::nullopt);
  nativeHeight_->setValue(native ? std::optional<int>(static_cast<int>(native->height)) : std::nullopt);
  nativeRate_->setValue(native ? std::optional<int>(static_cast<int>(native->refreshRate)) : std::nullopt);
}

// Builds the patch from the widgets as they stand. A group counts only when it is complete: a
// width without a height gives no size, and the native timing needs all three numbers. An
// incomplete group is left out of the patch, and so out of the summary.
EDIDPatch EDIDOverrideSection::draft() const {
  EDIDPatch patch;
  const auto name = name_->text();
  // Trims spaces and tabs by moving two indexes inwards. Two spaces, "Desk" and a tab have size 7:
  // first stops at 2, last at 6, and mid(2, 4) is "Desk". In a name of blanks only the indexes
  // meet, and no name is set.
  qsizetype first = 0, last = name.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (first < last && blank(name[first])) ++first;
  while (last > first && blank(name[last - 1])) --last;
  if (last > first) patch.name = name.mid(first, last - first).toStdString();
  if (const auto w = toInt64(widthCM_->value()), h = toInt64(heightCM_->value()); w && h)
    patch.size = EDIDPatch::Size{*w, *h};
  patch.forceRGB = rgb_->isChecked();
  patch.extraTimings = timings_;
  if (const auto w = toInt64(nativeWidth_->value()), h = toInt64(nativeHeight_->value()), r = toInt64(nativeRate_->value());
      w && h && r)
    patch.native = EDIDPatch::Timing{*w, *h, *r};
  return patch;
}

// The heading comes first and the added timings last, one line each. reflectDraft() relies on both
// positions, so a new kind of line belongs before the loop over the timings.
QStringList EDIDOverrideSection::summaryLines() const {
  QStringList lines;
  const auto patch = draft();
  // Without this return an empty draft would still yield the heading, and reflectDraft() would
  // show a card with nothing under it.
  if (patch.isEmpty()) return lines;
  lines << QStringLiteral("Что изменится");
  if (patch.forceRGB) lines << QStringLiteral("Только RGB: YCbCr убран из возможностей монитора");
  if (patch.name) lines << QStringLiteral("Название: «%1»").arg(QString::fromStdString(*patch.name));
  if (patch.size) lines << QStringLiteral("Размер: %1 × %2 см").arg(patch.size->widthCM).arg(patch.size->heightCM);
  if (patch.native)
    lines << QStringLiteral("Родное разрешение: ") +
                 timingText(patch.native->width, patch.native->height, patch.native->refreshRate);
  for (const auto& timing : patch.extraTimings)
    lines << QStringLiteral("Новый режим: ") + timingText(timing.width, timing.height, timing.refreshRate);
  return lines;
}

void EDIDOverrideSection::addTiming() {
  const auto w = newWidth_->value(), h = newHeight_->value(), r = newRate_->value();
  // reflectDraft() disables the button while a number is missing, but the values are dereferenced
  // below, so the method checks for itself.
  if (!w || !h || !r) return;
  const EDIDPatch::Timing timing{*w, *h, *r};
  // A timing already in the list is not added again, yet the three fields are cleared either way.
  if (std::find(timings_.begin(), timings_.end(), timing) == timings_.end()) timings_.push_back(timing);
  for (auto* field : {newWidth_, newHeight_, newRate_}) field->setValue(std::nullopt);
  reflectDraft();
}

// The argument must not refer to an element of timings_, because std::erase() goes on comparing
// with it while it shifts elements. The remove button passes a copy held by its lambda.
void EDIDOverrideSection::removeTiming(const EDIDPatch::Timing& timing) {
  std::erase(timings_, timing);
  reflectDraft();
}

// Public, so it can run without a click and repeats the button's own condition: reflectDraft()
// disables install_ for an empty draft and for one equal to the kept patch.
void EDIDOverrideSection::requestInstall() {
  if (!install_->isEnabled()) return;
  // The draft is read after the answer, so what gets installed is the state of the fields at that
  // point.
  if (!confirm(confirmTitle, confirmMessage())) return;
  model_.apply(draft(), display_, hardwareKey_);
}

// Brings the widgets in line with the model. Without support or without an original EDID it only
// tells hiding_ that there is nothing to offer and leaves the rest as it was.
void EDIDOverrideSection::reflectModel() {
  const auto original = model_.isSupported() ? model_.original(hardwareKey_) : std::nullopt;
  hiding_.offer(original.has_value());
  if (!original) return;
  advertisesYCbCr_ = EDIDPatch::advertisesYCbCr(*original);
  // The display's own EDID supplies the hints.
  const auto edid = EDID::parse(*original);
  // If parsing fails or a part is absent, the hint is cleared, so none is left over from an
  // earlier call.
  name_->setPlaceholderText(edid && edid->name ? QString::fromStdString(*edid->name) : QString());
  widthCM_->setHint(edid && edid->sizeCM ? std::optional<long long>(edid->sizeCM->width) : std::nullopt);
  heightCM_->setHint(edid && edid->sizeCM ? std::optional<long long>(edid->sizeCM->height) : std::nullopt);
  const auto preferred = edid ? edid->preferred : std::nullopt;
  nativeWidth_->setHint(preferred ? std::optional<long long>(preferred->width) : std::nullopt);
  nativeHeight_->setHint(preferred ? std::optional<long long>(preferred->height) : std::nullopt);
  // The field takes whole hertz, so the rate is rounded to the nearest: 59.95 becomes 60, where a
  // plain cast would give 59.
  nativeRate_->setHint(preferred ? std::optional<long long>(std::lround(preferred->refreshRate)) : std::nullopt);

  const auto& pending = model_.pending();
  // The pending change may belong to another display, so the key decides whether this section
  // swaps its buttons for the banner.
  const bool confirming = pending && pending->hardwareKey == hardwareKey_;
  buttons_->setVisible(!confirming);
  banner_->setVisible(confirming);
  if (confirming) banner_->setSecondsLeft(pending->secondsLeft);
  const auto error = model_.errors().find(hardwareKey_);
  error_->setVisible(error != model_.errors().end());
  if (error != model_.errors().end()) error_->setText(error->second);
  footnote_->setText(
      model_.patch(hardwareKey_)
          ? QStringLiteral("Включено. После переподключения или перезагрузки приложение установит его снова, пока "
                           "включено «Экспериментальное» — выключите его, если монитор перестал показывать")
          : QStringLiteral("Монитор не меняется: система просто читает другие сведения о нём. Сбрасывается само при "
                           "переподключении кабеля и перезагрузке компьютера"));
  // Comes last because the RGB row depends on advertisesYCbCr_, which was set above.
  reflectDraft();
}

// Redraws what depends on the fields and the kept patch. It changes neither the fields nor the
// model, so any edit handler may call it.
void EDIDOverrideSection::reflectDraft() {
  const auto patch = draft();
  const auto kept = model_.patch(hardwareKey_);
  // The row stays while the switch is on, even if the display advertises no YCbCr; otherwise a
  // kept RGB-only setting could not be turned off.
  rgbRow_->setVisible(advertisesYCbCr_ || rgb_->isChecked());
  add_->setEnabled(newWidth_->value() && newHeight_->value() && newRate_->value());
  // Here a patch is compared with an optional. With nothing kept the optional is empty and differs
  // from every patch, so any draft that is not empty can be installed.
  install_->setEnabled(!patch.isEmpty() && patch != kept);
  remove_->setVisible(kept.has_value());

  summary_->clear();
  const auto lines = summaryLines();
  summary_->setVisible(!lines.isEmpty());
  for (int index = 0; index < lines.size(); ++index) {
    if (index == 0) {
      auto* title = new QLabel(lines[index], summary_);
      title->setFont(Panel::systemFont(summaryTitlePoints, QFont::DemiBold));
      summary_->lines()->addWidget(title);
      continue;
    }
    auto* row = new QWidget(summary_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(partSpacing);
    auto* bullet = new SymbolCaption(QStringLiteral("arrow.right"), lines[index], row);
    line->addWidget(bullet, 1);
    // The added timings are the last lines, in order: each can be taken out.
    const auto timingIndex = index - (lines.size() - static_cast<int>(patch.extraTimings.size()));
    // Heading, RGB, name and two timings make five lines, so the timings start at 5 - 2 = 3. Index
    // 3 gives 0 and index 4 gives 1, while index 2 gives -1 and gets no button.
    if (timingIndex >= 0) {
      const auto timing = patch.extraTimings[static_cast<std::size_t>(timingIndex)];
      auto* drop = new SymbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Убрать режим"), 11,
                                    QFont::Normal, row);
      // The lambda holds its own copy of the timing, since patch is a local that is gone before
      // the click.
      connect(drop, &QAbstractButton::clicked, this, [this, timing] { removeTiming(timing); });
      line->addWidget(drop);
    }
    summary_->lines()->addWidget(row);
  }
}

}  // namespace tarnivox
