/*
 * Offers a link that opens a form for adding a resolution, as long as the model gives a smooth
 * scale for the display and its groups. That one condition governs both the link's visibility and
 * whether an open popover may stay. It is checked again when the display is replaced or the model
 * signals a change, and once more on opening.
 */
#include "Features/ToggleHiDPI/CustomResolutionButton.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Features/ToggleHiDPI/CustomResolutionForm.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"

namespace tarnivox {

CustomResolutionButton::CustomResolutionButton(HiDPIModel* model, Display display, std::vector<ResolutionGroup> groups,
                                               QWidget* parent)
    : QWidget(parent), model_(model), display_(std::move(display)), groups_(std::move(groups)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  link_ = new LinkButton(QStringLiteral("Добавить разрешение…"), QStringLiteral("plus"), this);
  link_->setToolTip(QStringLiteral("Своё разрешение появится среди остальных"));
  connect(link_, &QAbstractButton::clicked, this, [this] { open(); });
  row->addWidget(link_);
  row->addStretch(1);
  // The model may be null. Nothing is then offered, and the button hides.
  if (model_) {
    connect(model_, &HiDPIModel::activeChanged, this, [this] { reflectModel(); });
    connect(model_, &HiDPIModel::savedChanged, this, [this] { reflectModel(); });
  }
  reflectModel();
}

void CustomResolutionButton::setDisplay(Display display, std::vector<ResolutionGroup> groups) {
  display_ = std::move(display);
  groups_ = std::move(groups);
  reflectModel();
}

void CustomResolutionButton::reflectModel() {
  const bool offered = model_ && model_->smoothScale(display_, groups_).has_value();
  hiding_.offer(offered);
  // The form was built with a scale that is no longer available, so it must not stay open.
  if (!offered) close();
}

void CustomResolutionButton::open() {
  // A form already present means the popover is open, so a second one is not built.
  if (form_ || !model_) return;
  const auto scale = model_->smoothScale(display_, groups_);
  if (!scale) return;
  // A popover: a window of its own below the link, closed by a click elsewhere.
  auto* popover = new QWidget(this, Qt::Popup);
  presentAsPopover(*popover, CustomResolutionForm::title());
  // Closing destroys the popover and, as its child, the form.
  popover->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(popover);
  column->setContentsMargins(0, 0, 0, 0);
  form_ = new CustomResolutionForm(*model_, display_, *scale, [this] { close(); }, popover);
  column->addWidget(form_);
  popover_ = popover;
  popover->adjustSize();
  // Places the popover's top left corner at the link's bottom left, in screen coordinates because
  // a popup is a window.
  popover->move(link_->mapToGlobal(QPoint(0, link_->height())));
  popover->show();
}

void CustomResolutionButton::close() {
  if (popover_) popover_->close();
  // Deletion on close is deferred, so the pointers are cleared here to let open() build a new form
  // at once.
  popover_ = nullptr;
  form_ = nullptr;
}

}  // namespace tarnivox
