#pragma once
// The form that sets the resolution macOS chooses by default for every monitor of the shown
// monitor's model: width, height and refresh rate, a confirmation before the administrator
// step, the installed mode, the model's failure text and a reset. Nothing is shown for a
// monitor whose hardware key names no override file.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/DisplayOverridePlist.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class NumberField;
class PanelChip;
class SymbolCaption;

class DefaultResolutionSection : public QWidget {
  Q_OBJECT

 public:
  DefaultResolutionSection(std::string hardwareKey, std::optional<DisplayMode> current, DefaultResolutionModel& model,
                           QWidget* parent = nullptr);

  // Asks the user before the administrator step; true goes on. A message box unless replaced.
  std::function<bool(const QString& title, const QString& message)> confirm;

  // What the fields describe; without a typed rate the current mode's, rounded (60 without one).
  std::optional<DisplayOverridePlist::Mode> draft() const;
  // Presses "Установить…": the confirmation, then the install.
  void requestInstall();

  NumberField* widthField() const { return width_; }
  NumberField* heightField() const { return height_; }
  NumberField* rateField() const { return rate_; }
  PanelChip* installButton() const { return install_; }
  PanelChip* resetButton() const { return reset_; }
  SymbolCaption* errorLine() const { return error_; }
  QLabel* installedLine() const { return installed_; }

  static constexpr int columnSpacing = 10;
  static constexpr int entrySpacing = 4;
  static constexpr int buttonSpacing = 8;
  static const QString confirmTitle;
  static const QString confirmMessage;

 private:
  void reflectModel();
  // The rate the draft takes when none is typed.
  std::int64_t currentRate() const;

  std::string hardwareKey_;
  std::optional<DisplayMode> current_;
  DefaultResolutionModel& model_;
  std::optional<std::string> path_;
  NumberField* width_ = nullptr;
  NumberField* height_ = nullptr;
  NumberField* rate_ = nullptr;
  PanelChip* install_ = nullptr;
  PanelChip* reset_ = nullptr;
  SymbolCaption* error_ = nullptr;
  QLabel* installed_ = nullptr;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
