#pragma once
// The rows of the control panel's widgets: a column of rows 8 points apart, each row's blocks
// side by side 6 points apart. A row whose widgets did not change keeps its blocks (and their
// state: an expanded card stays expanded); a changed row is built again.

#include <functional>
#include <map>
#include <vector>

#include <QWidget>

#include "Entities/Panel/PanelWidget.hpp"

class QVBoxLayout;

namespace tarnivox {

class PanelGrid : public QWidget {
  Q_OBJECT

 public:
  // Builds the view of one widget under `parent`.
  using MakeBlock = std::function<QWidget*(PanelWidget, QWidget* parent)>;

  explicit PanelGrid(MakeBlock makeBlock, QWidget* parent = nullptr);

  void setRows(const std::vector<std::vector<PanelWidget>>& rows);
  const std::vector<std::vector<PanelWidget>>& rows() const { return rows_; }
  // The block of a widget shown now; null when it is in no row.
  QWidget* block(PanelWidget widget) const;

  static constexpr int rowSpacing = 8;
  static constexpr int blockSpacing = 6;

 private:
  MakeBlock makeBlock_;
  QVBoxLayout* layout_;
  std::vector<std::vector<PanelWidget>> rows_;
  std::vector<QWidget*> rowViews_;
  std::map<PanelWidget, QWidget*> blocks_;
};

}  // namespace tarnivox
