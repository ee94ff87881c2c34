/*
 * Turns the flat list of colour modes a display offers into rows of chips, one row per facet. The
 * model holds the truth: a press only asks it to select a mode, and its signals lead back to
 * `reflectModel`, which decides whether the widget shows and brings the rows, the recommended chip
 * and the confirmation lines up to date. The rows are costlier than the rest, so they are rebuilt
 * only after the modes changed. The model may go before the picker does, hence the null checks in
 * the press handlers.
 */
#include "Features/SignalFormat/ColorModePicker.hpp"

#include <algorithm>

#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Shared/Controls/ConfirmChangeLines.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr ColorModePicker::Facet facets[] = {ColorModePicker::Facet::encoding, ColorModePicker::Facet::bitDepth,
                                             ColorModePicker::Facet::fullRange, ColorModePicker::Facet::hdr};

QString bitsText(std::uint32_t bits) { return QString::number(bits) + QStringLiteral(" бит"); }
QString rangeText(bool full) { return full ? QStringLiteral("полный диапазон") : QStringLiteral("ограниченный диапазон"); }
}  // namespace

// Brings each facet to one integer type, so that rows, chips and `nearest` can compare values
// without knowing the facet. The two yes-or-no facets become 1 and 0, which `chipText` turns back
// into words.
std::uint32_t ColorModePicker::value(const DisplayColorMode& mode, Facet facet) {
  switch (facet) {
    case Facet::encoding: return mode.encoding;
    case Facet::bitDepth: return mode.bitDepth;
    case Facet::fullRange: return mode.isFullRange() ? 1 : 0;
    case Facet::hdr: return mode.isHDR() ? 1 : 0;
  }
  return 0;
}

QString ColorModePicker::chipText(Facet facet, std::uint32_t value) {
  switch (facet) {
    // The name belongs to a whole mode, so one is made just to carry the encoding.
    case Facet::encoding: return QString::fromStdString(DisplayColorMode{0, 0, 0, value}.encodingName());
    case Facet::bitDepth: return bitsText(value);
    case Facet::fullRange: return rangeText(value != 0);
    case Facet::hdr: return value != 0 ? QStringLiteral("HDR") : QStringLiteral("SDR");
  }
  return {};
}

std::optional<DisplayColorMode> ColorModePicker::nearest(const std::vector<DisplayColorMode>& modes,
                                                         const DisplayColorMode& current, Facet facet,
                                                         std::uint32_t wanted) {
  // Counts the facets a mode shares with the current one, from 0 to 4. With RGB, 8 bit, full
  // range, SDR in use and 10 bit wanted, a 10-bit mode alike in all else scores 3 and its HDR twin
  // 2, so the press keeps SDR.
  const auto score = [&current](const DisplayColorMode& mode) {
    return int(mode.encoding == current.encoding) + int(mode.bitDepth == current.bitDepth) +
           int(mode.range == current.range) + int(mode.isHDR() == current.isHDR());
  };
  std::optional<DisplayColorMode> best;
  for (const auto& mode : modes) {
    if (value(mode, facet) != wanted) continue;
    // The strict comparison leaves the earlier mode in place on a tie, so the order of `modes`
    // decides; from the model that is preference order.
    if (!best || score(mode) > score(*best)) best = mode;
  }
  return best;
}

QString ColorModePicker::name(const DisplayColorMode& mode, bool recommended) {
  QStringList parts{QString::fromStdString(mode.encodingName()), bitsText(mode.bitDepth), rangeText(mode.isFullRange())};
  if (mode.isHDR()) parts << QStringLiteral("HDR");
  QString text = parts.join(QStringLiteral(" · "));
  if (recommended) text += QStringLiteral(" (рекомендуется)");
  return text;
}

ColorModePicker::ColorModePicker(DisplayID display, SignalFormatModel* model, SettingsStore& defaults, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), defaults_(defaults) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!model_) {
    // Without a model nothing else is built: the chip, the rows and their layout stay null, and no
    // signal is connected that could reach them.
    hiding_.offer(false);
    return;
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  rowsBox_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rowsBox_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(spacing);
  column->addWidget(rowsBox_);

  recommended_ = new PanelChip(QString());
  recommended_->setSymbol(QStringLiteral("checkmark.seal"));
  connect(recommended_, &PanelChip::clicked, this, [this] {
    if (!model_) return;
    // The recommendation is looked up at the press, since the modes may have changed after the
    // chip got its text.
    if (const auto mode = model_->recommended(display_)) model_->select(*mode, display_);
  });
  column->addWidget(recommended_, 0, Qt::AlignLeft);

  confirm_ = ConfirmChangeLines::addTo(*column, QStringLiteral("Оставить формат?"), SignalFormatModel::confirmSeconds, model_);

  auto* group = new TuneGroup(QStringLiteral("Формат сигнала"), QStringLiteral("cable.connector"), Panel::indigo(),
                              content);
  // The 15 seconds are written out in this text, so it has to be edited together with
  // `SignalFormatModel::confirmSeconds`.
  group->setToolTip(QStringLiteral("Если цвета блёклые или с розовым оттенком, выберите RGB с полным диапазоном. "
                                   "Через 15 с формат вернётся, если не подтвердить"));
  outer->addWidget(group);

  connect(model_, &SignalFormatModel::modesChanged, this, [this] {
    rowsStale_ = true;
    reflectModel();
  });
  connect(model_, &SignalFormatModel::pendingChanged, this, &ColorModePicker::reflectModel);
  connect(model_, &SignalFormatModel::errorsChanged, this, &ColorModePicker::reflectModel);
  defaults_.observe(Experimental::defaultsKey, this, [this] { reflectModel(); });
  // The first pass sets the initial visibility; `rowsStale_` starts out true, so it also builds
  // the rows if the picker is offered.
  reflectModel();
}

std::vector<std::vector<PanelChip*>> ColorModePicker::rows() const { return rows_; }

// Needs a live model and a current mode for the display, because both are dereferenced unchecked;
// `reflectModel` makes sure of them before it calls.
void ColorModePicker::rebuildRows() {
  // A chip's own press may bring the change: the old rows go once their signals have returned.
  while (auto* item = rowsLayout_->takeAt(0)) {
    if (auto* row = item->widget()) {
      // Deletion waits for the event loop, so the old row has to be hidden now or it would show
      // along with the new ones.
      row->hide();
      row->deleteLater();
    }
    delete item;
  }
  rows_.clear();
  const auto modes = model_->colorModes(display_);
  const auto current = *model_->colorMode(display_);
  for (const auto facet : facets) {
    std::vector<std::uint32_t> values;
    for (const auto& mode : modes)
      if (std::find(values.begin(), values.end(), value(mode, facet)) == values.end()) values.push_back(value(mode, facet));
    // A facet with a single value leaves nothing to pick. If all modes are 8 bit, the bit-depth
    // row is left out, and `rows_` then holds fewer entries than there are facets.
    if (values.size() < 2) continue;
    auto* row = new QWidget;
    auto* flow = new FlowLayout(spacing, row);
    std::vector<PanelChip*> chips;
    for (const auto chipValue : values) {
      const bool selected = chipValue == value(current, facet);
      auto* chip = new PanelChip(chipText(facet, chipValue), selected ? PanelChip::Kind::selected : PanelChip::Kind::plain);
      chip->setAccessibleDescription(selected ? QStringLiteral("выбрано") : QString());
      connect(chip, &PanelChip::clicked, this, [this, facet, chipValue] {
        if (!model_) return;
        // The chip captures only its facet and value. The mode to measure against is read at the
        // press, so the other facets are kept as they are now, not as they were when the row was
        // built.
        const auto now = model_->colorMode(display_);
        if (!now) return;
        if (const auto mode = nearest(model_->colorModes(display_), *now, facet, chipValue))
          model_->select(*mode, display_);
      });
      flow->addWidget(chip);
      chips.push_back(chip);
    }
    rowsLayout_->addWidget(row);
    rows_.push_back(std::move(chips));
  }
}

void ColorModePicker::reflectModel() {
  const bool offered = model_ && defaults_.boolValue(Experimental::defaultsKey) && model_->colorMode(display_) &&
                       !model_->colorModes(display_).empty();
  hiding_.offer(offered);
  if (!offered) return;
  // The flag is cleared only past the early return above. Modes that change while the picker is
  // hidden leave it set, and the rows are rebuilt when the picker is next offered.
  if (rowsStale_) rebuildRows();
  rowsStale_ = false;
  const auto recommended = model_->recommended(display_);
  const bool offersRecommended = recommended && *recommended != *model_->colorMode(display_);
  if (offersRecommended) recommended_->setText(name(*recommended, true));
  recommended_->setVisible(offersRecommended);
  confirm_.reflect(model_->pending(), model_->errors(), display_);
}

}  // namespace tarnivox
