#pragma once
// One setting of a display in the preset editor: included (the preset sets it, and the tile
// shows the control that chooses the value) or left out (the tile says the setting is left
// alone). Its header includes or leaves out the setting when it may; `TilePairs` lays tiles
// out two to a row.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarnivox {

class FieldTileHeader;

class FieldTile : public QWidget {
  Q_OBJECT

 public:
  struct Face {
    std::string symbol;
    QColor tint;
    QString title;
    std::optional<QString> note;  // the caption while left out; "не менять" without one
  };

  // `control` is shown only while included; the tile owns it.
  FieldTile(Face face, bool isIncluded, bool canInclude, std::function<void()> toggle, QWidget* control,
            QWidget* parent = nullptr);

  bool isIncluded() const { return isIncluded_; }
  bool canInclude() const { return canInclude_; }
  QAbstractButton* header() const;
  // The caption under the title, or null while included.
  QLabel* caption() const;
  QWidget* control() const { return control_; }

  static constexpr int padding = 10;
  static constexpr int spacing = 8;
  static constexpr double cornerRadius = 10;
  static constexpr double includedFillOpacity = 0.12;
  static constexpr double includedBorderOpacity = 0.4;
  static constexpr double leftOutBorderOpacity = 0.18;
  static constexpr double dash = 4;
  static constexpr double gap = 3;
  static constexpr double markPoints = 14;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Face face_;
  bool isIncluded_;
  bool canInclude_;
  FieldTileHeader* header_;
  QWidget* control_ = nullptr;
};

// The header of a field tile: icon, title, caption and the include or leave-out mark.
class FieldTileHeader : public QAbstractButton {
  Q_OBJECT

 public:
  FieldTileHeader(const FieldTile::Face& face, bool isIncluded, bool canInclude, QWidget* parent = nullptr);

  bool isIncluded() const { return isIncluded_; }
  // The mark at the trailing end: none when the inclusion cannot change.
  std::optional<std::string> mark() const;
  QLabel* caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isIncluded_;
  bool canInclude_;
  QLabel* caption_ = nullptr;
};

// Tiles two to a row, the rows stacked 8 points apart; an odd last tile takes its row alone.
class TilePairs : public QWidget {
  Q_OBJECT

 public:
  explicit TilePairs(const std::vector<QWidget*>& tiles, QWidget* parent = nullptr);

  int rowCount() const { return rows_; }
  // The tiles of row `row`, in order.
  std::vector<QWidget*> row(int row) const;

  static constexpr int spacing = 8;

 private:
  std::vector<std::vector<QWidget*>> pairs_;
  int rows_ = 0;
};

}  // namespace tarnivox
