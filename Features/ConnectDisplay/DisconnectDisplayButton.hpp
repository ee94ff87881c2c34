#pragma once
// Software disconnect for one online display: turn it off, or turn every other display off;
// bring back the displays turned off that way; the switch of built-in auto-off; the last
// failure. Shows only while the experimental features are on and the system can disconnect.

#include <string>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class ConnectionModel;
class PanelChip;
class PanelSwitch;
class SettingsStore;
class SymbolCaption;

class DisconnectDisplayButton : public QWidget {
  Q_OBJECT

 public:
  DisconnectDisplayButton(Display display, std::string hardwareKey, ConnectionModel* model, SettingsStore& defaults,
                          QWidget* parent = nullptr);

  PanelChip* disconnectButton() const { return disconnect_; }
  PanelChip* keepOnlyButton() const { return keepOnly_; }
  QLabel* onlyDisplayCaption() const { return onlyOne_; }
  PanelChip* bringBackButton() const { return bringBack_; }
  PanelSwitch* autoOffSwitch() const { return autoOff_; }
  SymbolCaption* errorLine() const { return error_; }

  static constexpr int spacing = 4;
  static constexpr int buttonSpacing = 8;
  static constexpr int autoOffGap = 4;

 private:
  void reflectModel();

  Display display_;
  std::string hardwareKey_;
  QPointer<ConnectionModel> model_;
  SettingsStore& defaults_;
  SelfHiding hiding_{*this};
  QWidget* buttons_ = nullptr;
  PanelChip* disconnect_ = nullptr;
  PanelChip* keepOnly_ = nullptr;
  QLabel* onlyOne_ = nullptr;
  PanelChip* bringBack_ = nullptr;
  QWidget* autoOffRow_ = nullptr;
  PanelSwitch* autoOff_ = nullptr;
  SymbolCaption* error_ = nullptr;
};

}  // namespace tarnivox
