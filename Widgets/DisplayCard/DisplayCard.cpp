/*
 * Shows one display as a card and keeps it in step with several models. There are two ways to
 * update: rebuild() replaces the whole body, and reflect() only changes texts and visibility in
 * the body that exists. Brightness levels and expansion take the light path, while a new display
 * or a change of backend, HiDPI backing, sync or arrangement takes the full one. Pointers to
 * widgets inside the body hold only until the next rebuild. Separately, refresh() asks for the
 * modes of the display whose modes are shown, and refreshedMode_ keeps it from asking again for
 * the same one.
 */
#include "Widgets/DisplayCard/DisplayCard.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Controls/ViewEnvironment.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/MonitorInputChip.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutChip.hpp"
#include "Features/Blackout/BlackoutCountdown.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSlider.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/Brightness/XDRBoostChip.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/Brightness/XDRBoostRow.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/ResolutionChips.hpp"
#include "Features/ToggleHiDPI/HiDPIErrorText.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/ToggleHiDPI/HiDPIToggle.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Controls/PanelDisclosureButton.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// A symbol in a small rounded tile of the chip colour.
class SymbolTile : public QWidget {
 public:
  // Without the tile only the symbol is drawn, smaller and in normal weight; the sync mark uses it
  // that way at 16 pixels.
  explicit SymbolTile(std::string symbol, double size = 28, bool tile = true)
      : symbol_(std::move(symbol)), tile_(tile) {
    setFixedSize(int(size), int(size));
  }
  void setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    update();
  }
  const std::string& symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (tile_) {
      p.setPen(Qt::NoPen);
      // The colour is resolved at each paint, so it follows a change of palette.
      p.setBrush(Panel::chip.resolved(palette()));
      p.drawRoundedRect(rect(), 8, 8);
    }
    Symbols::paint(p, symbol_, QRectF(rect()).center(), tile_ ? 13 : 11.5, Panel::secondary(palette()),
                   tile_ ? QFont::DemiBold : QFont::Normal);
  }

 private:
  std::string symbol_;
  bool tile_;
};

}  // namespace

// Both model references have to outlive the card. The HiDPI, sync and arrangement models come from
// the environment and may be null, so they are connected only when present.
DisplayCard::DisplayCard(Display display, BrightnessModel& brightness, DisplayModesModel& modes, QWidget* parent)
    : QWidget(parent),
      display_(std::move(display)),
      brightness_(brightness),
      modes_(modes),
      hiDPI_(environmentModel<HiDPIModel>(this)),
      sync_(environmentModel<BrightnessSyncModel>(this)),
      arrangement_(environmentModel<ArrangementModel>(this)),
      layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(padding, padding, padding, padding);
  layout_->setSpacing(0);
  const auto reflectAll = [this] { reflect(); };
  connect(&brightness_, &BrightnessModel::levelsChanged, this, reflectAll);
  connect(&brightness_, &BrightnessModel::backendsChanged, this, [this] { rebuild(); });
  // A new backing display can change which modes belong on the card, so the rebuild is followed by
  // refresh(), which does nothing if the shown display's id is the same as before.
  if (hiDPI_) connect(hiDPI_, &HiDPIModel::backingDisplaysChanged, this, [this] {
    rebuild();
    refresh();
  });
  if (sync_) connect(sync_, &BrightnessSyncModel::recordChanged, this, [this] { rebuild(); });
  if (arrangement_) connect(arrangement_, &ArrangementModel::placementsChanged, this, [this] { rebuild(); });
  rebuild();
  refreshedMode_.reset();
  brightness_.refresh(display_.id());
  // This loads the modes of the card's own display, whose groups the HiDPI switch is given. The
  // refresh() after it covers modeDisplay(), which is another display while a backing one exists.
  modes_.refresh(display_.id());
  refresh();
}

// An equal display returns early and leaves the body as it is.
void DisplayCard::setDisplay(Display display) {
  if (display == display_) return;
  display_ = std::move(display);
  rebuild();
  brightness_.refresh(display_.id());
  modes_.refresh(display_.id());
  // A changed display may keep its id, and refresh() would then skip it; clearing the mark makes
  // it ask again.
  refreshedMode_.reset();
  refresh();
}

void DisplayCard::refresh() {
  const auto shown = modeDisplay().id();
  if (refreshedMode_ == shown) return;
  // Noted before the request, so that if the model's answer leads back here the call returns at
  // once.
  refreshedMode_ = shown;
  modes_.refresh(shown);
}

// The display whose modes the card shows: the HiDPI backing display if there is one, otherwise the
// card's own.
Display DisplayCard::modeDisplay() const {
  if (hiDPI_)
    if (auto backing = hiDPI_->backingDisplay(display_.id())) return *backing;
  return display_;
}

// Without an arrangement model, or without a placement for this display, the display counts as not
// virtual.
bool DisplayCard::isVirtual() const {
  const auto* placement = arrangement_ ? arrangement_->placement(display_.id()) : nullptr;
  return placement && placement->isVirtual;
}

// A mode 1920 wide backed by 3840 pixels gives "1920×1080 HiDPI" and then the rate. A rate of 0 is
// left out, and without a current mode there is no subtitle at all.
std::optional<QString> DisplayCard::subtitle(const Display& modeDisplay) {
  const auto& mode = modeDisplay.currentMode();
  if (!mode) return std::nullopt;
  QString size = QString::number(mode->width) + QChar(0x00D7) + QString::number(mode->height);
  if (mode->width < mode->pixelWidth) size += QStringLiteral(" HiDPI");
  if (mode->refreshRate > 0) return size + QStringLiteral(" · ") + hertzText(mode->refreshRate) + QStringLiteral(" Гц");
  return size;
}

// An empty backend compares unequal to ddc, so a display whose backend isn't known yet gets no
// caption.
std::optional<QString> DisplayCard::backendCaption(const Display& display, std::optional<BrightnessBackend> backend) {
  if (display.isBuiltIn() || backend != BrightnessBackend::ddc) return std::nullopt;
  return QStringLiteral("DDC · подсветка панели");
}

// The order decides when several conditions hold: a Sidecar display keeps the tablet symbol even
// if it is also virtual.
std::string DisplayCard::symbol(const Display& display, bool isVirtual) {
  if (display.isSidecar()) return "ipad.landscape";
  if (isVirtual) return "rectangle.dashed";
  if (display.isBuiltIn()) return "laptopcomputer";
  return "display";
}

// The cast relies on rebuildNow(), which puts a SymbolTile into icon_.
std::string DisplayCard::shownSymbol() const { return static_cast<SymbolTile*>(icon_)->symbol(); }

// isHidden() reports only the subtitle's own state; isVisible() would also be false whenever the
// card itself isn't on screen.
QString DisplayCard::shownSubtitle() const { return subtitle_->isHidden() ? QString() : subtitle_->text(); }

void DisplayCard::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  // Set before the button is told, so an expandedChanged it emits in return stops at the check
  // above.
  expanded_ = expanded;
  if (disclosure_) disclosure_->setExpanded(expanded);
  reflect();
}

void DisplayCard::rebuild() {
  rebuilding_.run([this] { rebuildNow(); });
}

// Chooses the card's controls anew from the current state of the models. Expansion survives
// because expanded_ belongs to the card and not to the body.
void DisplayCard::rebuildNow() {
  // A control of the body (the HiDPI switch, extra brightness) may have led here.
  retireWidget(std::exchange(body_, nullptr));
  // The new body may lack some of these: a Sidecar display gets no slider or percentage, and a
  // virtual one no blackout chip. Clearing them first keeps reflect() from touching widgets of the
  // old body.
  syncMark_ = blackoutChip_ = slider_ = nullptr;
  percent_ = caption_ = nullptr;
  const DisplayID id = display_.id();
  const bool isVirtualDisplay = isVirtual();
  const auto backends = brightness_.backends();
  // A display without an entry gives an empty backend, which matters below for virtual displays
  // and for the caption.
  const auto backend = backends.contains(id) ? std::optional(backends.at(id)) : std::nullopt;
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  icon_ = new SymbolTile(symbol(display_, isVirtualDisplay));
  header->addWidget(icon_);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  name_ = new QLabel(QString::fromStdString(display_.name()));
  name_->setTextFormat(Qt::PlainText);
  name_->setFont(Panel::nameFont());
  name_->setWordWrap(true);
  subtitle_ = new ShrinkingLabel({}, 1, Qt::ElideRight);  // one line, ending in "…" when short of room
  Panel::styleAsCaption(*subtitle_);
  names->addWidget(name_);
  names->addWidget(subtitle_);
  header->addLayout(names, 1);
  chips_ = new QWidget;
  auto* chips = new QHBoxLayout(chips_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(6);
  if (sync_ && sync_->isSynced(id)) {
    auto* mark = new SymbolTile("link", 16, false);
    mark->setToolTip(QStringLiteral("Синхронизация яркости"));
    mark->setAccessibleName(QStringLiteral("Синхронизация яркости"));
    syncMark_ = mark;
    chips->addWidget(mark);
  }
  chips->addWidget(new MonitorInputChip(id, environmentModel<MonitorControlsModel>(this)));
  if (!isVirtualDisplay) {
    blackoutChip_ = new BlackoutChip(id, environmentModel<BlackoutModel>(this));
    chips->addWidget(blackoutChip_);
  }
  chips->addWidget(new HiDPIToggle(hiDPI_, display_, modes_.groups(id)));
  if (auto* xdr = environmentModel<XDRBoostModel>(this)) chips->addWidget(new XDRBoostChip(id, *xdr));
  disclosure_ = new PanelDisclosureButton;
  disclosure_->setExpanded(expanded_);
  connect(disclosure_, &PanelDisclosureButton::expandedChanged, this, [this](bool expanded) { setExpanded(expanded); });
  chips->addWidget(disclosure_);
  header->addWidget(chips_, 0, Qt::AlignVCenter);
  // Until now the header's widgets had no parent; adding the header to the column makes them
  // children of body_.
  column->addLayout(header);
  column->addWidget(new BlackoutCountdown(id, environmentModel<BlackoutModel>(this)));

  // A Sidecar display gets an explanation in place of a slider. Others get the slider, except a
  // virtual display without a brightness backend, which gets neither.
  if (display_.isSidecar()) {
    auto* text = Panel::captionLabel(
        QStringLiteral("Яркость планшета меняется только на самом планшете: с компьютера ей не управлять"));
    text->setContentsMargins(2, 0, 2, 0);
    column->addWidget(text);
  } else if (!isVirtualDisplay || backend) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    slider_ = new BrightnessSlider(id, brightness_, false);
    row->addWidget(slider_, 1);
    percent_ = new QLabel;
    Panel::styleAsCaption(*percent_);
    // 34 points, or as wide as the widest reading needs in this font and locale.
    percent_->setText(percentText(1));
    percent_->setFixedWidth(std::max(34, percent_->minimumSizeHint().width()));
    // The text was there only to be measured; reflect() writes the real level.
    percent_->clear();
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent_);
    column->addLayout(row);
    if (const auto text = backendCaption(display_, backend)) {
      caption_ = Panel::captionLabel(*text);
      caption_->setContentsMargins(2, 0, 2, 0);
      column->addWidget(caption_);
    }
  }
  if (auto* xdr = environmentModel<XDRBoostModel>(this)) column->addWidget(new XDRBoostRow(id, *xdr));
  column->addWidget(new HiDPIErrorText(hiDPI_, id));
  expandedRows_ = new QWidget;
  auto* more = new QVBoxLayout(expandedRows_);
  more->setContentsMargins(0, 0, 0, 0);
  more->setSpacing(spacing);
  more->addWidget(new VolumeSlider(id, environmentModel<DDCControlsModel>(this)));
  // The chips take modeDisplay(), unlike the HiDPI switch, which gets the card's own display.
  more->addWidget(new ResolutionChips(modeDisplay(), modes_));
  column->addWidget(expandedRows_);
  layout_->addWidget(body_);
  // Comes last because it fills the subtitle and the percentage and sets what is visible, for
  // which the widgets have to exist.
  reflect();
}

// Needs a finished body, since it uses subtitle_ and expandedRows_ without a check; percent_ and
// caption_ may be null. An unknown level shows as empty text and not as zero.
void DisplayCard::reflect() {
  const auto text = subtitle(modeDisplay());
  subtitle_->setText(text.value_or(QString()));
  subtitle_->setVisible(text.has_value());
  if (percent_) {
    const auto level = brightness_.level(display_.id());
    percent_->setText(level ? percentText(level->value()) : QString());
  }
  if (caption_) caption_->setVisible(expanded_);
  expandedRows_->setVisible(expanded_);
}

void DisplayCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Panel::card.resolved(palette()));
  p.drawRoundedRect(rect(), 18, 18);
}

}  // namespace tarnivox
