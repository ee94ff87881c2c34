/*
 * Stacks widgets in a new column that becomes their parent; the column itself has none, so the
 * caller must give it an owner.
 */
#include "Screens/MainWindow/PageColumn.hpp"

#include <QVBoxLayout>
#include <QWidget>

namespace tarnivox {

QWidget* pageColumn(std::initializer_list<QWidget*> parts, int spacing) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (auto* part : parts)
    if (part) layout->addWidget(part);
  return column;
}

}  // namespace tarnivox
