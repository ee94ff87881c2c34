/*
 * Wraps the shared refusal text in an inset line whose visibility follows the model's failure
 * flag.
 */
#include "Features/SystemColor/SystemColorFailureNote.hpp"

#include <QVBoxLayout>

#include "Features/SystemColor/SystemColorModel.hpp"
#include "Shared/Controls/SymbolCaption.hpp"

namespace tarnivox {

SystemColorFailureNote::SystemColorFailureNote(SystemColorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  line_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), text());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(horizontalInset, 0, horizontalInset, 0);
  column->addWidget(line_);
  connect(&model_, &SystemColorModel::failedChanged, this, &SystemColorFailureNote::reflectModel);
  // The signal reports later changes only, so a failure that already stands must be read here.
  reflectModel();
}

void SystemColorFailureNote::reflectModel() { hiding_.offer(model_.failed()); }

}  // namespace tarnivox
