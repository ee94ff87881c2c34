/*
 * Stores a layout's items: the destructor deletes those still held, while takeAt hands one over to
 * the caller, who then owns it.
 */
#include "Shared/Controls/ItemListLayout.hpp"

namespace tarnivox {

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

ItemListLayout::~ItemListLayout() { qDeleteAll(items_); }

void ItemListLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ItemListLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

}  // namespace tarnivox
