#pragma once
// The HDR switch of one display with what HDR does, and the last failure under it. Shows
// nothing while the experimental features are off, without a model, or for a display that
// cannot switch HDR.

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class HDRModel;
class PanelSwitch;
class SettingsStore;
class SymbolCaption;

class HDRToggle : public QWidget {
  Q_OBJECT

 public:
  HDRToggle(DisplayID display, HDRModel* model, SettingsStore& defaults, QWidget* parent = nullptr);

  PanelSwitch* toggle() const { return switch_; }
  SymbolCaption* errorLine() const { return error_; }

  static constexpr int spacing = 4;
  static constexpr int lineSpacing = 2;
  static constexpr int switchGap = 12;

 private:
  void reflectModel();

  DisplayID display_;
  QPointer<HDRModel> model_;
  SettingsStore& defaults_;
  SelfHiding hiding_{*this};
  PanelSwitch* switch_ = nullptr;
  SymbolCaption* error_ = nullptr;
};

}  // namespace tarnivox
