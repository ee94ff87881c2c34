#pragma once
// The rows of a main-window page: `RowGroup`, a card of rows with a divider before every shown
// row but the first; `SettingRow`, a symbol tile, a title with an optional caption and an
// accessory; and `applyRowPadding`, the padding a free-form row takes to line up with them.

#include <optional>
#include <string>

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tarnivox {

// 12 leading and trailing, 9 top and bottom, at least 44 high: for rows with a layout of their
// own that are not SettingRows.
void applyRowPadding(QWidget& row);

class RowGroup : public QWidget {
  Q_OBJECT

 public:
  explicit RowGroup(QWidget* parent = nullptr);

  // A hidden row counts as none: no divider is drawn for it.
  void addRow(QWidget* row);
  int dividerCount() const;

  static constexpr double dividerInset = 12;
  static constexpr double dividerOpacity = 0.1;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QVBoxLayout* rows_;
};

class SettingRow : public QWidget {
  Q_OBJECT

 public:
  SettingRow(const QString& title, std::optional<QString> caption, std::optional<std::string> symbol,
             const QColor& tint, QWidget* accessory, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* caption() const { return caption_; }

  static constexpr int horizontalPadding = 12;
  static constexpr int verticalPadding = 9;
  static constexpr int minimumHeight = 44;

 private:
  QLabel* title_;
  QLabel* caption_ = nullptr;
};

}  // namespace tarnivox
