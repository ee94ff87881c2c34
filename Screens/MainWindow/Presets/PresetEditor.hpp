#pragma once
// The sheet in which one preset is edited: its name and, per display, which settings it sets.
// One section per display: the connected ones in the display list's order, then those the
// preset mentions that are not connected, by name. A section's header takes the display into
// the preset or leaves it out; an included section shows a tile per setting. Nothing is
// written until "Сохранить" (Return) hands the preset to the model; "Отмена" (Escape) drops it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QBrush>
#include <QDialog>

#include "Entities/Common/ClosedRange.hpp"

#include "Screens/MainWindow/Presets/PresetEditorState.hpp"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarnivox {

class DisplayListModel;
class DisplayModesModel;
class FieldTile;
class HiDPIModel;
class PresetsModel;
class ReferenceModeModel;
class StudioModel;
class XDRBoostModel;

class PresetEditor : public QDialog {
  Q_OBJECT

 public:
  // The models around the editor; each may be absent.
  struct Models {
    DisplayListModel* displayList = nullptr;
    DisplayModesModel* modes = nullptr;
    HiDPIModel* hiDPI = nullptr;
    XDRBoostModel* xdr = nullptr;
    ReferenceModeModel* referenceModes = nullptr;
    StudioModel* studio = nullptr;
  };

  PresetEditor(Preset original, PresetsModel& model, Models models, QWidget* parent = nullptr);

  const PresetEditorState& state() const { return state_; }
  QLineEdit* nameField() const { return name_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }
  // The sections' keys in the order shown, and what each shows.
  std::vector<std::string> sectionKeys() const;
  QAbstractButton* sectionHeader(const std::string& key) const;
  std::vector<FieldTile*> tiles(const std::string& key) const;
  FieldTile* tile(const std::string& key, const QString& title) const;

  // What the models say of a connected display.
  PresetDisplayFacts facts(const Display& display) const;

  // Hands the edited preset to the model and closes; nothing while the name is blank.
  void save();

  static constexpr QSize sheetSize{560, 640};
  static constexpr int padding = 20;
  static constexpr int spacing = 16;
  static constexpr int sectionSpacing = 10;
  static constexpr double previewWidth = 104;
  static constexpr double previewHeight = 104.0 * 37.0 / 58.0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Section {
    std::string key;
    QAbstractButton* header = nullptr;
    std::vector<FieldTile*> tiles;
  };

  void readCurrent();
  void rebuild();
  QWidget* section(const std::string& key, const Display* display);
  QWidget* control(const std::string& key, const PresetTile& tile, const PresetDisplayFacts& facts);
  // A capsule slider over a level field with its percentage beside it.
  QWidget* levelSlider(const std::string& key, PresetField field, ClosedRange<double> range, const QBrush& fill,
                       const QString& name, float level, int readoutWidth);
  QWidget* choice(const QString& on, const QString& off, bool value, std::function<void(bool)> write);
  // A write that changes no layout: the value, the section's preview and summary.
  void writeQuietly(const std::string& key, PresetField field, const DisplaySettings& value);
  void writeAndRebuild(const std::string& key, PresetField field, const DisplaySettings& value);
  void refreshModes(DisplayID display);

  PresetEditorState state_;
  PresetsModel& model_;
  Models models_;
  QLineEdit* name_;
  QPushButton* cancel_;
  QPushButton* save_;
  QVBoxLayout* column_;
  QWidget* sections_ = nullptr;
  std::vector<Section> shown_;
  std::map<std::string, DisplayID> refreshedTargets_;
  bool rebuilding_ = false;
};

}  // namespace tarnivox
