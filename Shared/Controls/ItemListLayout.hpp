#pragma once
// A layout that keeps its items in one list in the order they were added and owns them: the
// part every layout of ours that places items by its own rule shares.

#include <QLayout>
#include <QList>

namespace tarnivox {

class ItemListLayout : public QLayout {
 public:
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;

 protected:
  // Without margins.
  explicit ItemListLayout(QWidget* parent);
  const QList<QLayoutItem*>& items() const { return items_; }

 private:
  QList<QLayoutItem*> items_;
};

}  // namespace tarnivox
