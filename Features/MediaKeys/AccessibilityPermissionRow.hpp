#pragma once
// Asks for the Accessibility permission while the custom key HUD is chosen but the key tap
// cannot run: a hand on an orange disc, the request, and "Открыть", which prompts for the
// permission and opens the system's Accessibility settings. Empty otherwise.

#include <QWidget>

#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class MediaKeysModel;
class PanelChip;
class URLOpener;

class AccessibilityPermissionRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* settingsURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
  static constexpr double padding = 10;
  static constexpr double spacing = 10;
  static constexpr double badgeSide = 26;
  static constexpr double symbolPoints = 13;
  static constexpr double cornerRadius = 18;

  AccessibilityPermissionRow(MediaKeysModel& model, URLOpener& opener, QWidget* parent = nullptr);

  PanelChip* openButton() const { return open_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reflectModel();

  MediaKeysModel& model_;
  URLOpener& opener_;
  SelfHiding hiding_{*this};
  PanelChip* open_;
};

}  // namespace tarnivox
