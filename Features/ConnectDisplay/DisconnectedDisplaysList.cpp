/*
 * Keeps one card for each listed display in step with the model. A signal from the model starts a
 * full pass over its records: boxes whose record is gone move to the leaving list and close, new
 * records get a box, and the others are put back in record order and refreshed. A leaving box is
 * removed only when it reports that it has gone out, and the list stays offered until no box is
 * left, current or leaving. Clicks on a card go to the model and come back as such a pass.
 */
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/CountdownLine.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

// The pointer members have no initial values, so reflect may run only at the end, once the
// countdown row, its line and the error caption exist.
DisconnectedDisplaysList::Card::Card(DisplayID display, const QString& name, ConnectionModel& model, QWidget* parent)
    : QWidget(parent), display_(display) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(int(symbolPoints) + rowSpacing, 0, 0, 0);  // the symbol is painted there
  row->setSpacing(rowSpacing);
  auto* text = new QVBoxLayout;
  text->setSpacing(lineSpacing);
  name_ = new QLabel(name);
  name_->setTextFormat(Qt::PlainText);
  name_->setFont(Panel::nameFont());
  auto* state = new QLabel(QStringLiteral("Отключён"));
  Panel::styleAsCaption(*state);
  text->addWidget(name_);
  text->addWidget(state);
  row->addLayout(text, 1);
  reconnect_ = new PanelChip(QStringLiteral("Подключить"), PanelChip::Kind::selected);
  // The click handlers outlive this constructor and may outlive the model, so they hold a guarded
  // pointer rather than the reference. A click after the model is gone does nothing.
  QPointer<ConnectionModel> weak(&model);
  connect(reconnect_, &PanelChip::clicked, this, [weak, display] {
    if (weak) weak->reconnect(display);
  });
  row->addWidget(reconnect_, 0, Qt::AlignVCenter);
  column->addLayout(row);

  countdownRow_ = new QWidget;
  auto* countdownLayout = new QHBoxLayout(countdownRow_);
  countdownLayout->setContentsMargins(0, 0, 0, 0);
  countdownLayout->setSpacing(spacing);
  countdown_ = new CountdownLine(QStringLiteral("Вернётся через "), QStringLiteral(" с"), Panel::captionFont());
  keep_ = new PanelChip(QStringLiteral("Оставить отключённым"));
  connect(keep_, &PanelChip::clicked, this, [weak] {
    if (weak) weak->keep();
  });
  countdownLayout->addWidget(countdown_);
  countdownLayout->addStretch(1);
  countdownLayout->addWidget(keep_);
  column->addWidget(countdownRow_);

  error_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());
  column->addWidget(error_);
  setAccessibleName(name);
  reflect(model);
}

QString DisconnectedDisplaysList::Card::name() const { return name_->text(); }

// Asks isHidden rather than isVisible: the row counts as shown once it was set visible, even while
// a parent widget is not on screen. errorText follows the same rule.
QString DisconnectedDisplaysList::Card::countdownText() const {
  return countdownRow_->isHidden() ? QString() : countdown_->text();
}

QString DisconnectedDisplaysList::Card::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// The model has at most one countdown, so the card compares ids: with display 7 pending at 12
// seconds, card 7 shows 12 and card 8 hides its row. The seconds are set before the row is shown,
// so it never appears with an old number.
void DisconnectedDisplaysList::Card::reflect(ConnectionModel& model) {
  const auto& pending = model.pending();
  const bool counting = pending && pending->display == display_;
  if (counting) countdown_->setSeconds(pending->secondsLeft);
  countdownRow_->setVisible(counting);
  error_->showEntry(model.errors(), display_);
}

void DisconnectedDisplaysList::Card::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::card.resolved(palette()));
  painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  const QRect nameRow = name_->geometry();
  // x is 10 + 16 / 2 = 18, the middle of the strip that the row's left margin keeps free; the text
  // starts at 10 + 16 + 8 = 34. QRect::bottom() is the last row inside the label, so adding 1
  // gives its lower edge. The label is a direct child of the card, so its geometry is already in
  // card coordinates.
  Symbols::paint(painter, "display", QPointF(padding + symbolPoints / 2, nameRow.bottom() + 1), symbolPoints,
                 Panel::secondary(palette()));
}

DisconnectedDisplaysList::DisconnectedDisplaysList(ConnectionModel* model, QWidget* parent)
    : DisconnectedDisplaysList(model, std::nullopt, parent) {}

// The explicit std::optional selects the private constructor. Passing the bare id would pick this
// constructor again, which would delegate to itself.
DisconnectedDisplaysList::DisconnectedDisplaysList(ConnectionModel* model, DisplayID display, QWidget* parent)
    : DisconnectedDisplaysList(model, std::optional(display), parent) {}

DisconnectedDisplaysList::DisconnectedDisplaysList(ConnectionModel* model, std::optional<DisplayID> only,
                                                   QWidget* parent)
    : QWidget(parent), model_(model), only_(only) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(spacing);
  // reflectModel dereferences the model without a check, so it must not be reached without one. It
  // is otherwise run by the model's own signals, which end with the model.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  connect(model_, &ConnectionModel::disconnectedChanged, this, &DisconnectedDisplaysList::reflectModel);
  connect(model_, &ConnectionModel::pendingChanged, this, &DisconnectedDisplaysList::reflectModel);
  connect(model_, &ConnectionModel::errorsChanged, this, &DisconnectedDisplaysList::reflectModel);
  reflectModel();
}

// Walks the layout because the map is sorted by display id, not by list order. The cast to Card
// relies on reflectModel putting nothing but cards into the boxes.
std::vector<DisconnectedDisplaysList::Card*> DisconnectedDisplaysList::cards() const {
  std::vector<Card*> ordered;
  for (int i = 0; i < column_->count(); ++i) {
    auto* box = qobject_cast<TransitionBox*>(column_->itemAt(i)->widget());
    if (box && box->isShown()) ordered.push_back(static_cast<Card*>(box->content()));
  }
  return ordered;
}

TransitionBox* DisconnectedDisplaysList::box(DisplayID display) const {
  const auto found = boxes_.find(display);
  return found == boxes_.end() ? nullptr : found->second;
}

// Leaving boxes count too, so the last card can finish going out before the list hides.
void DisconnectedDisplaysList::offer() { hiding_.offer(!boxes_.empty() || !leaving_.empty()); }

void DisconnectedDisplaysList::reflectModel() {
  static const Motion spring = Motion::spring(0.25, 0.85);
  // A copy, because the filter below removes records from it: with only_ at 7, records 5 and 7
  // become just 7.
  auto records = model_->disconnected();
  if (only_) std::erase_if(records, [this](const auto& record) { return record.id != *only_; });
  // Cards of displays no longer off go; a card's own button may have brought that about.
  for (auto it = boxes_.begin(); it != boxes_.end();) {
    const bool listed = std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.id == it->first; });
    if (listed) {
      ++it;
      continue;
    }
    TransitionBox* box = it->second;
    // The box is recorded and connected before it is told to close, so its end is noticed even if
    // it comes at once. It also leaves the map now: a display turned off again meanwhile gets a
    // new box.
    leaving_.push_back(box);
    connect(box, &TransitionBox::wentOut, this, [this, box] {
      std::erase(leaving_, box);
      column_->removeWidget(box);
      // Deletion is deferred because this handler runs inside a signal of the box itself.
      box->deleteLater();
      offer();
    });
    it = boxes_.erase(it);
    box->setShown(false);
  }
  int index = 0;
  for (const auto& record : records) {
    auto found = boxes_.find(record.id);
    if (found == boxes_.end()) {
      auto* card = new Card(record.id, QString::fromStdString(record.name), *model_);
      // built_ is false only during the first pass, which is how the box learns whether its card
      // was there from the start.
      found = boxes_.emplace(record.id, new TransitionBox(card, false, spring, !built_)).first;
      column_->insertWidget(index, found->second);
      found->second->setShown(true);
    } else {
      // Putting each current box at its record's index pushes leaving boxes behind them: from A
      // leaving, B, C the layout becomes B, A, C and then B, C, A.
      column_->removeWidget(found->second);
      column_->insertWidget(index, found->second);
    }
    ++index;
    // Runs for old cards as well, since a countdown tick or an error changes a card without
    // changing the list.
    static_cast<Card*>(found->second->content())->reflect(*model_);
  }
  built_ = true;
  offer();
}

}  // namespace tarnivox
