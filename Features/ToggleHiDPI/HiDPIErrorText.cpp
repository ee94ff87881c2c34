/*
 * Shows the error line that the HiDPI model holds for one display. The model's errorsChanged
 * signal and setDisplay() both lead to reflectModel(), which looks the line up again and hides the
 * widget when there is none.
 */
#include "Features/ToggleHiDPI/HiDPIErrorText.hpp"

#include <QVBoxLayout>

#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/SymbolCaption.hpp"

namespace tarnivox {

HiDPIErrorText::HiDPIErrorText(HiDPIModel* model, DisplayID display, QWidget* parent)
    : QWidget(parent), model_(model), display_(display) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  caption_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString(), this);
  column->addWidget(caption_);
  // The signal names no display, so a change for another one also leads to a fresh lookup.
  if (model_) connect(model_, &HiDPIModel::errorsChanged, this, [this] { reflectModel(); });
  reflectModel();
}

void HiDPIErrorText::setDisplay(DisplayID display) {
  display_ = display;
  reflectModel();
}

QString HiDPIErrorText::text() const { return caption_->text(); }

void HiDPIErrorText::reflectModel() {
  QString line;
  // Without a model or an entry the line stays empty, which also clears the text shown before.
  if (model_)
    if (const auto it = model_->errors().find(display_); it != model_->errors().end()) line = it->second;
  caption_->setText(line);
  setAccessibleName(line);
  hiding_.offer(!line.isEmpty());
}

}  // namespace tarnivox
