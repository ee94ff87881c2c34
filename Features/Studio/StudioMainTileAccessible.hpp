#pragma once
// The main-tile map and glyph as a screen reader sees them: one adjustable element over the
// tiles that can carry the Dock, with a named action per such tile and one for the automatic
// choice.

#include <optional>
#include <vector>

#include <QAccessibleWidget>
#include <QString>

namespace tarnivox {

class StudioModel;

class StudioMainTileAccessible : public QAccessibleWidget {
 public:
  // `layoutName` names the layout in the label; without it the label is the map's own.
  StudioMainTileAccessible(QWidget* widget, StudioModel& model, std::optional<QString> layoutName = std::nullopt);

  QString text(QAccessible::Text t) const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }

  QStringList actionNames() const override;
  QString localizedActionName(const QString& name) const override { return name; }
  QString localizedActionDescription(const QString& name) const override { return name; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override;

  static QString autoAction();
  static QString tileAction(int tile);

 private:
  std::vector<int> hosts() const;

  StudioModel& model_;
  std::optional<QString> layoutName_;
};

}  // namespace tarnivox
