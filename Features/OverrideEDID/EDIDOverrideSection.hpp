#pragma once
// The editor of one external display's EDID override: RGB only, name, physical size, native
// timing and added timings, the summary of what the override changes, the confirmation before
// it is installed, the keep-or-revert banner while it counts down, deleting a kept override and
// the model's failure text. It shows nothing until the model knows the display's own EDID.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/EDIDPatch.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tarnivox {

class ConfirmChange;
class NumberField;
class PanelChip;
class PanelSwitch;
class SymbolCaption;

class EDIDOverrideSection : public QWidget {
  Q_OBJECT

 public:
  EDIDOverrideSection(DisplayID display, std::string hardwareKey, EDIDOverrideModel& model, QWidget* parent = nullptr);

  // Asks the user before the override is installed; true goes on. A message box unless replaced.
  std::function<bool(const QString& title, const QString& message)> confirm;

  // What the fields describe.
  EDIDPatch draft() const;
  const std::vector<EDIDPatch::Timing>& timings() const { return timings_; }
  // The lines of the summary as shown, in order; empty while the draft is.
  QStringList summaryLines() const;
  void requestInstall();

  PanelSwitch* rgbSwitch() const { return rgb_; }
  QWidget* rgbRow() const { return rgbRow_; }
  QLineEdit* nameField() const { return name_; }
  NumberField* widthCMField() const { return widthCM_; }
  NumberField* heightCMField() const { return heightCM_; }
  NumberField* nativeWidthField() const { return nativeWidth_; }
  NumberField* nativeHeightField() const { return nativeHeight_; }
  NumberField* nativeRateField() const { return nativeRate_; }
  NumberField* newWidthField() const { return newWidth_; }
  NumberField* newHeightField() const { return newHeight_; }
  NumberField* newRateField() const { return newRate_; }
  PanelChip* addButton() const { return add_; }
  PanelChip* installButton() const { return install_; }
  PanelChip* removeButton() const { return remove_; }
  ConfirmChange* banner() const { return banner_; }
  SymbolCaption* errorLine() const { return error_; }
  QLabel* footnote() const { return footnote_; }

  static constexpr int columnSpacing = 10;
  static constexpr int gridColumnSpacing = 12;
  static constexpr int gridRowSpacing = 8;
  static constexpr int partSpacing = 4;
  static constexpr int buttonSpacing = 8;
  static constexpr int nameFieldWidth = 200;
  static constexpr int summaryPadding = 8;
  static constexpr int summarySpacing = 3;
  static constexpr double summaryRadius = 10;
  static constexpr double summaryOpacity = 0.08;
  static constexpr double summaryTitlePoints = 12;
  static const QString confirmTitle;
  static QString confirmMessage();

 private:
  class Summary;

  void fillFromKeptPatch();
  void addTiming();
  void removeTiming(const EDIDPatch::Timing& timing);
  void reflectModel();
  void reflectDraft();

  DisplayID display_;
  std::string hardwareKey_;
  EDIDOverrideModel& model_;
  std::vector<EDIDPatch::Timing> timings_;
  QVBoxLayout* column_ = nullptr;
  QWidget* rgbRow_ = nullptr;
  PanelSwitch* rgb_ = nullptr;
  QLineEdit* name_ = nullptr;
  NumberField* widthCM_ = nullptr;
  NumberField* heightCM_ = nullptr;
  NumberField* nativeWidth_ = nullptr;
  NumberField* nativeHeight_ = nullptr;
  NumberField* nativeRate_ = nullptr;
  NumberField* newWidth_ = nullptr;
  NumberField* newHeight_ = nullptr;
  NumberField* newRate_ = nullptr;
  PanelChip* add_ = nullptr;
  Summary* summary_ = nullptr;
  QWidget* buttons_ = nullptr;
  PanelChip* install_ = nullptr;
  PanelChip* remove_ = nullptr;
  ConfirmChange* banner_ = nullptr;
  SymbolCaption* error_ = nullptr;
  QLabel* footnote_ = nullptr;
  bool advertisesYCbCr_ = false;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
