#pragma once
// The desk's pull-down for iPads as displays: the list of iPads to connect or disconnect and
// "Обновить список", with the last failure above the button. It shows only while the
// experimental features are on and the Sidecar facility is there, and reads the list when it
// comes on screen and every 5 s while it stays there.

#include <QPointer>
#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QMenu;

namespace tarnivox {

class PanelChip;
class SettingsStore;
class SidecarModel;

class SidecarMenu : public QWidget {
  Q_OBJECT

 public:
  SidecarMenu(SidecarModel* model, SettingsStore& defaults, QWidget* parent = nullptr);
  ~SidecarMenu() override;

  PanelChip* button() const { return button_; }
  QLabel* errorLabel() const { return error_; }
  // The pull-down as it stands now (made afresh for each opening).
  QMenu* buildMenu();
  // Whether the control has content (experimental on, the facility there).
  bool offers() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reflectModel();

  QPointer<SidecarModel> model_;
  SettingsStore& defaults_;
  SelfHiding hiding_{*this};
  QLabel* error_ = nullptr;
  PanelChip* button_ = nullptr;
  QPointer<QMenu> menu_;
  Timer refreshing_;
};

}  // namespace tarnivox
