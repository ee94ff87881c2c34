#pragma once
// One titled profile row of the colour pickers: the title, a gap of at least 12 points and a
// pop-up menu of fixed items followed by a divider and the offered profiles. Items are told
// apart by a key: the profile's URL text, or a key of the caller's own for the fixed items.

#include <vector>

#include <QString>
#include <QWidget>

#include "Entities/ColorAdjust/ColorProfile.hpp"

class QComboBox;

namespace tarnivox {

class ProfileMenu : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString text;
    QString key;
  };

  explicit ProfileMenu(const QString& title, QWidget* parent = nullptr);

  // Rebuilds the menu and selects the item of `selected` (none when no item has that key).
  void setItems(const std::vector<Item>& fixed, const std::vector<ColorProfile>& profiles, const QString& selected);
  QComboBox* menu() const { return menu_; }
  // The key of the selected item; empty when none is selected.
  QString selectedKey() const;

  static QString key(const FileURL& url) { return QString::fromStdString(url.absoluteString()); }

  static constexpr int spacing = 8;
  static constexpr int minimumGap = 12;

 signals:
  // The user picked the item with this key.
  void picked(const QString& key);

 private:
  QComboBox* menu_;
};

}  // namespace tarnivox
