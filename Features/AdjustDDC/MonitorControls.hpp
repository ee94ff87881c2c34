#pragma once
// What the monitor itself can do over DDC/CI: the input group (input tiles and the user's
// names for the inputs), the picture group (colour preset tiles, gains, sharpness, factory
// colour reset) and the power row. The caller picks the groups through Parts and asks
// isAvailable beforehand, so that it can leave out its own frame when nothing would show.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>

#include "Features/AdjustDDC/ConfirmPopover.hpp"
#include <QWidget>

#include "Entities/DDC/VCPCode.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tarnivox {

class ConfirmPopover;
class InputTiles;
class LookTile;
class PanelChip;
class PanelDisclosureGroup;
class TuneSlider;

class MonitorControls : public QWidget {
  Q_OBJECT

 public:
  enum Part { input = 1, picture = 2, power = 4, all = 7 };
  using Parts = int;

  MonitorControls(DisplayID display, Parts parts, MonitorControlsModel* model, QWidget* parent = nullptr);
  ~MonitorControls() override;

  static bool isAvailable(DisplayID display, Parts parts, const MonitorControlsModel* model);

  // The pieces, for tests and renders; null while not shown.
  QWidget* inputGroup() const { return inputGroup_; }
  QWidget* pictureGroup() const { return pictureGroup_; }
  QWidget* powerRow() const { return powerRow_; }
  QWidget* loadingLine() const { return loadingLine_; }
  QWidget* failureLine() const { return failureLine_; }
  InputTiles* inputTiles() const { return inputTiles_; }
  PanelDisclosureGroup* namesGroup() const { return namesGroup_; }
  QLineEdit* nameField(std::uint8_t input) const;
  const std::vector<LookTile*>& presetTiles() const { return presetTiles_; }
  TuneSlider* levelRow(VCPCode code) const;
  PanelChip* resetButton() const { return resetButton_; }
  PanelChip* powerButton() const { return powerButton_; }
  ConfirmPopover* powerPopover() const { return powerPopover_; }

  // How a part comes and goes when the display's state changes (none with reduced motion).
  static constexpr double changeResponse = 0.5;
  static constexpr double changeDamping = 0.85;
  // The preset tiles: the listed presets in order, then the current one when not listed.
  static std::vector<std::uint8_t> presetChoices(const MonitorControlsModel::State& state);

 private:
  void sync();
  void syncInput(const MonitorControlsModel::State& state);
  void syncNames();
  void syncPicture(const MonitorControlsModel::State& state);
  void buildInput(const MonitorControlsModel::State& state);
  void buildPicture(const MonitorControlsModel::State& state);
  void buildPower();
  void pressPower();
  // Lets a part go out (with the spring) and forgets it.
  void clear(QWidget*& widget);
  // Places a new part in the column, in the order of the parts.
  void enter(QWidget* part, int order);

  // What decides the shape of the picture group; values change without rebuilding.
  struct PictureShape {
    std::vector<std::uint8_t> presets;
    std::vector<VCPCode> levels;
    bool reset = false;
    friend bool operator==(const PictureShape&, const PictureShape&) = default;
  };
  static PictureShape pictureShape(const MonitorControlsModel::State& state);

  DisplayID display_;
  Parts parts_;
  MonitorControlsModel* model_;
  QVBoxLayout* column_ = nullptr;

  QWidget* inputGroup_ = nullptr;
  InputTiles* inputTiles_ = nullptr;
  PanelDisclosureGroup* namesGroup_ = nullptr;
  QWidget* namesGrid_ = nullptr;
  std::vector<std::uint8_t> namedInputs_;
  std::map<std::uint8_t, QLineEdit*> nameFields_;

  QWidget* pictureGroup_ = nullptr;
  std::optional<PictureShape> shownPicture_;
  std::vector<LookTile*> presetTiles_;
  std::map<VCPCode, TuneSlider*> levelRows_;
  PanelChip* resetButton_ = nullptr;

  QWidget* powerRow_ = nullptr;
  PanelChip* powerButton_ = nullptr;
  QPointer<ConfirmPopover> powerPopover_;

  QWidget* loadingLine_ = nullptr;
  QWidget* failureLine_ = nullptr;
  static constexpr const char* orderProperty = "monitorPartOrder";
  bool synced_ = false;  // the first sync places the parts without a transition
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
