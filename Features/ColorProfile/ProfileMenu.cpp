/*
 * A labelled combo box carries a key as the data of each item and reports picks by that key, not
 * by index. The owner supplies the items and the selection through setItems, which can be called
 * again whenever either changes.
 */
#include "Features/ColorProfile/ProfileMenu.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace tarnivox {

ProfileMenu::ProfileMenu(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* label = new QLabel(title);
  label->setTextFormat(Qt::PlainText);
  menu_ = new QComboBox;
  menu_->setAccessibleName(title);
  menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  menu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // activated fires on the user's choice only, and also when the current item is chosen again.
  connect(menu_, &QComboBox::activated, this, [this](int index) { emit picked(menu_->itemData(index).toString()); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  row->addWidget(label, 0, Qt::AlignVCenter);
  // The layout adds its own spacing of 8 on top, so 12 - 8 = 4 here makes the least gap 12.
  row->addSpacing(minimumGap - spacing);
  row->addStretch(1);
  row->addWidget(menu_, 0, Qt::AlignVCenter);
}

void ProfileMenu::setItems(const std::vector<Item>& fixed, const std::vector<ColorProfile>& profiles,
                           const QString& selected) {
  // Clearing and refilling move the current index; blocked, the combo box tells nobody of these
  // passing states.
  const QSignalBlocker quiet(menu_);
  menu_->clear();
  for (const auto& item : fixed) menu_->addItem(item.text, item.key);
  menu_->insertSeparator(menu_->count());
  // Profile names are shown as they are: outside text, never translated or interpreted.
  for (const auto& profile : profiles) menu_->addItem(QString::fromStdString(profile.name), key(profile.url));
  // The first item added to an empty combo box becomes current; with an unknown key findData gives
  // -1, which clears that selection.
  menu_->setCurrentIndex(menu_->findData(selected));
}

QString ProfileMenu::selectedKey() const {
  const int index = menu_->currentIndex();
  return index < 0 ? QString() : menu_->itemData(index).toString();
}

}  // namespace tarnivox
