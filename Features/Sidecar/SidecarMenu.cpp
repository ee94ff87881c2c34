/*
 * Draws a button that opens a menu of tablets to connect or disconnect, with the last error above
 * it. Setting changes and the model's busy and error signals meet in reflectModel(), which updates
 * visibility, notice and button together. The device list takes another path, being read from the
 * model when a click builds the menu. refreshing_ holds the model's repeated refresh: showEvent()
 * takes it, and hideEvent() or a withdrawn offer lets it go.
 */
#include "Features/Sidecar/SidecarMenu.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const char* const kDeviceSymbol = "ipad.landscape";
const char* const kNoticeSymbol = "exclamationmark.triangle";
}  // namespace

SidecarButton::SidecarButton(QWidget* parent) : QAbstractButton(parent), spinner_(new WorkingSpinner(this)) {
  setText(QStringLiteral("Планшет как монитор"));
  setFont(Panel::systemFont(fontPoints, QFont::Medium));
  setToolTip(QStringLiteral("Использовать планшет как ещё один экран"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  usePointingHandWhileEnabled(*this);
  spinner_->hide();
}

// Besides the ring, the symbol in paintEvent() depends on busy_, hence the update(). An unchanged
// value returns early and leaves a turning ring alone.
void SidecarButton::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  spinner_->setVisible(busy);
  spinner_->setSpinning(busy);
  update();
}

// At the height of 30 from sizeHint() this is a 12 by 12 box at (12, 9), centred on (18, 15).
// Painting and ring placement both use it, so the ring lands where the symbol was.
QRectF SidecarButton::symbolBox() const {
  return QRectF(horizontalPadding, (height() - symbolPoints) / 2, symbolPoints, symbolPoints);
}

QSize SidecarButton::sizeHint() const {
  // Padding, symbol and gap take 2 × 12 + 12 + 6 = 42, so a text 130.4 wide gives 172.4, rounded
  // up to 173 to leave the text its full width.
  const double width = 2 * horizontalPadding + symbolPoints + spacing + QFontMetricsF(font()).horizontalAdvance(text());
  return QSize(int(std::ceil(width)), int(capsuleHeight));
}

void SidecarButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  const QSize ring = spinner_->sizeHint();
  spinner_->setGeometry(QRect((symbolBox().center() - QPointF(ring.width(), ring.height()) / 2).toPoint(), ring));
}

void SidecarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(pressedOpacity);
  Panel::paintGlassCapsule(painter, QRectF(rect()), palette());
  const QColor ink = Panel::primary(palette());
  const QRectF box = symbolBox();
  // While a switch runs, the ring (a child) stands where the symbol is.
  if (!busy_) Symbols::paint(painter, kDeviceSymbol, box.center(), symbolPoints, ink);
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(QRectF(box.right() + spacing, 0, width() - box.right() - spacing, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

SidecarNotice::SidecarNotice(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  // The layout leaves room on the left for the symbol that paintEvent() draws. With an 11-point
  // caption the text starts at 10 + 11 + 6 = 27 and the symbol is centred at 15.5.
  const int symbolWidth = int(std::ceil(Panel::captionFont().pointSizeF()));
  row->setContentsMargins(horizontalPadding + symbolWidth + symbolSpacing, verticalPadding, horizontalPadding,
                          verticalPadding);
  label_ = Panel::captionLabel(QString(), this);
  label_->setWordWrap(false);
  row->addWidget(label_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SidecarNotice::setText(const QString& text) { label_->setText(text); }

void SidecarNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Panel::paintGlassCapsule(painter, QRectF(rect()), palette());
  const double points = Panel::captionFont().pointSizeF();
  Symbols::paint(painter, kNoticeSymbol, QPointF(horizontalPadding + points / 2, height() / 2.0), points,
                 Panel::secondary(palette()));
}

SidecarMenu::SidecarMenu(SidecarModel* model, SettingsStore& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  notice_ = new SidecarNotice;
  column->addWidget(notice_, 0, Qt::AlignRight);
  button_ = new SidecarButton;
  column->addWidget(button_, 0, Qt::AlignRight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(button_, &QAbstractButton::clicked, this, [this] {
    // popup() returns at once, so the menu outlives this handler; menu_ holds it until the next
    // build or the destructor.
    auto* menu = buildMenu();
    menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  });
  defaults_.observe(Experimental::defaultsKey, this, [this] { reflectModel(); });
  if (model_) {
    connect(model_, &SidecarModel::busyChanged, this, &SidecarMenu::reflectModel);
    connect(model_, &SidecarModel::errorChanged, this, &SidecarMenu::reflectModel);
  }
  reflectModel();
}

// The menu goes here, before the base class deletes the child widgets. The QPointer is null if it
// has gone already, and deleting null does nothing.
SidecarMenu::~SidecarMenu() { delete menu_; }

QLabel* SidecarMenu::errorLabel() const { return notice_->label(); }

bool SidecarMenu::offers() const {
  return model_ && defaults_.boolValue(Experimental::defaultsKey) && model_->isSupported();
}

void SidecarMenu::reflectModel() {
  const bool offered = offers();
  // Nothing in this method starts the refresh again; that waits for the next showEvent().
  if (!offered) refreshing_.reset();
  hiding_.offer(offered);
  if (!model_) return;
  const auto& error = model_->error();
  notice_->setVisible(error.has_value());
  notice_->setText(error ? QString::fromStdString(*error) : QString());
  button_->setBusy(model_->busy().has_value());
}

void SidecarMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The test on refreshing_ keeps a second show event without a hide between from replacing a
  // running refresh.
  if (offers() && !refreshing_) refreshing_ = model_->keepRefreshed();
}

void SidecarMenu::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  refreshing_.reset();
}

QMenu* SidecarMenu::buildMenu() {
  // A pointer from an earlier buildMenu() dangles after this.
  delete menu_;
  menu_ = new QMenu(this);
  if (!model_) return menu_;
  const QColor ink = Panel::primary(palette());
  const auto& devices = model_->devices();
  if (devices.empty()) menu_->addAction(QStringLiteral("Рядом нет планшета с той же учётной записью"))->setEnabled(false);
  for (const auto& device : devices) {
    const QString name = literalTitle(device.name);
    auto* action = device.isConnected
                       ? menu_->addAction(Symbols::icon("xmark.circle", 13, ink), QStringLiteral("Отключить «%1»").arg(name))
                       : menu_->addAction(Symbols::icon(kDeviceSymbol, 13, ink), QStringLiteral("Подключить «%1»").arg(name));
    // Read once at build time: an open menu does not change when a switch starts or ends.
    action->setEnabled(!model_->busy());
    // The device is copied and the model held by a QPointer, because the list may be refreshed, or
    // the model destroyed, while the menu is open.
    connect(action, &QAction::triggered, this, [model = model_, device] {
      if (model) (void)model->toggle(device);
    });
  }
  menu_->addSeparator();
  menu_->addAction(Symbols::icon("arrow.clockwise", 13, ink), QStringLiteral("Обновить список"), this, [this] {
    if (model_) model_->refresh();
  });
  return menu_;
}

}  // namespace tarnivox
