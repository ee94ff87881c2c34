#pragma once
// The main window's page of the «Пульт»: the gallery of every widget beside a live preview of the
// panel built from the panel's own blocks. Widgets are added, removed and reordered by clicks on
// the tiles, by dragging tiles and placed widgets (4 points of travel start a drag, less is a
// click), by the remove buttons, by the actions "Выше" and "Ниже" and by "Сбросить". Every change
// goes through `edit`, which writes "panelWidgets" once; nothing is written while dragging or
// when the page is only opened. The page follows every change of that setting, wherever it
// comes from. A drag that is lost (Escape, the window deactivated, the page hidden) changes
// nothing.

#include <map>
#include <utility>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Common/Geometry.hpp"
#include "Screens/ControlPanel/PanelBlock.hpp"
#include "Screens/MainWindow/PanelEditor/PanelEditorContent.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QLabel;
class QScrollArea;

namespace tarnivox {

class DragChip;
class DropTail;
class EditableWidget;
class GalleryTile;
class PanelChip;
class PanelGrid;
class SystemColorModel;

// The drag in progress: the widget and the pointer in the page's coordinates.
struct PanelDrag {
  PanelWidget widget;
  Point location;
};

class PanelEditorPage : public QWidget {
  Q_OBJECT

 public:
  // `blocks` builds the preview's blocks; `systemColor` may be absent (no colour tiles). `parent`
  // must be inside the root view whose environment holds the blocks' optional models.
  PanelEditorPage(const PanelBlock::Inputs& blocks, SystemColorModel* systemColor, QWidget* parent);
  ~PanelEditorPage() override;

  // The only writer of "panelWidgets": applies `change` to the stored list and writes it once.
  void edit(const PanelEditorContent::Change& change);

  const std::optional<PanelDrag>& drag() const { return drag_; }
  PanelEditorContent::Insertion insertion() const;
  // The placed widgets' blocks and the preview column, in the page's coordinates.
  std::map<PanelWidget, Rect> frames() const;
  Rect dropArea() const;

  // The parts, for tests.
  PanelChip* resetButton() const { return reset_; }
  GalleryTile* galleryTile(PanelWidget widget) const;
  const std::vector<PanelEditorContent::Group>& galleryGroups() const { return groups_; }
  // A placed widget in the preview; null when it is not shown.
  EditableWidget* editable(PanelWidget widget) const;
  PanelGrid* grid() const { return grid_; }
  DropTail* dropTail() const { return tail_; }
  DragChip* chip() const { return chip_; }
  QWidget* previewColumn() const { return previewColumn_; }
  QWidget* previewCard() const { return card_; }

  static inline const QString title = QStringLiteral("Пульт");
  static inline const QString caption = QStringLiteral("Перетащите виджет в «Пульт» или нажмите на него");
  static constexpr double titlePoints = 22;
  static constexpr int dragDistance = 4;
  static constexpr int previewWidth = 408;
  static constexpr int previewPadding = 24;
  static constexpr double wallpaperRadius = 16;
  static constexpr int titleRowHeight = 24;
  static constexpr int groupSpacing = 16;
  static constexpr int tileGap = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // A press on a tile or a placed widget that has not yet become a drag or a click.
  struct Press {
    PanelWidget widget;
    bool fromPanel;
    Point start;
    QPointer<QWidget> source;
  };

  QWidget* header();
  QWidget* gallery();
  QWidget* preview();
  void rebuildGallery();
  QWidget* makeBlock(PanelWidget widget, QWidget* parent);
  void reflect();
  void reflectNow();
  void reflectDrag();
  void dragTo(Point location);
  void endDrag(Point location);
  void cancelDrag();
  Point pagePoint(QPointF global) const;
  // The rows' places before a change, and the spring that carries them to their new ones.
  void settleRows(const std::vector<std::pair<QPointer<QWidget>, QPoint>>& before);
  std::vector<std::pair<QPointer<QWidget>, QPoint>> rowPlaces() const;
  void placeSettlingRows();

  PanelBlock::Inputs blocks_;
  SettingsStore& defaults_;
  SystemColorModel* systemColor_;
  std::vector<PanelEditorContent::Group> groups_;
  std::map<PanelWidget, GalleryTile*> tiles_;
  PanelChip* reset_ = nullptr;
  QWidget* galleryContent_ = nullptr;
  QWidget* previewColumn_ = nullptr;
  QWidget* card_ = nullptr;
  QWidget* titleRow_ = nullptr;
  EditableWidget* presets_ = nullptr;
  PanelGrid* grid_ = nullptr;
  DropTail* tail_ = nullptr;
  DragChip* chip_ = nullptr;
  std::optional<Press> press_;
  std::optional<PanelDrag> drag_;
  struct Travel {
    QPointer<QWidget> row;
    QPoint from;
    QPoint to;
  };
  std::vector<Travel> settling_;
  AnimatedValue settle_;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox
