#pragma once
// Lists, adds, re-tunes and deletes the user's virtual screens. Two looks: `panel`, a card with
// its own header (the info button, and the add menu or, before the first screen and before the
// onboarding was ever closed, a "plus" that opens the onboarding), and `page`, a bare list for
// a page's row group. Each live screen's row can carry an accessory its host builds. Without a
// model it shows nothing. Whether the onboarding has been seen is kept under
// "virtualScreensOnboardingSeen", set whenever its popover closes.

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QVBoxLayout;

namespace tarnivox {

class PanelSwitch;
class TransitionBox;
class VirtualScreensModel;
class VirtualScreensOnboarding;

class VirtualScreensSection : public QWidget {
  Q_OBJECT

 public:
  enum class Style { panel, page };
  using RowAccessory = std::function<QWidget*(DisplayID)>;
  static constexpr char onboardingSeenKey[] = "virtualScreensOnboardingSeen";

  VirtualScreensSection(VirtualScreensModel* model, SettingsStore& defaults, Style style,
                        std::function<void()> onMore = {}, RowAccessory rowAccessory = {},
                        QWidget* parent = nullptr);
  ~VirtualScreensSection() override;

  Style style() const { return style_; }
  bool showsCustom() const { return showsCustom_; }
  bool onboardingSeen() const;

  // What the controls do, for the hosts and tests.
  void openOnboarding();
  VirtualScreensOnboarding* onboarding() const { return onboarding_; }
  void closeOnboarding();
  void openCustom();
  // Asks whether to delete the screen; "Удалить" removes it.
  void askToDelete(const VirtualScreenConfig& screen);
  QMessageBox* deleteQuestion() const { return deleteQuestion_; }
  // The custom-size form's fields and its "Создать".
  QLineEdit* widthField() const { return widthField_; }
  QLineEdit* heightField() const { return heightField_; }
  PanelSwitch* hiDPISwitch() const { return hiDPI_; }
  PanelChip* customCreate() const { return customCreate_; }
  QLabel* errorLine() const { return error_; }
  // The header's add menu (panel look) and its first-run button.
  PanelChip* addMenuChip() const { return addMenuChip_; }
  PanelChip* firstRunChip() const { return firstRun_; }
  PanelChip* infoChip() const { return info_; }
  QLabel* unsupportedCaption() const { return unsupported_; }
  // The page look's footer: the empty row while no screen is listed, else the add menu; they
  // swap with the list's spring, each fading while its place opens or closes.
  TransitionBox* footerEmpty() const { return emptyRow_; }
  TransitionBox* footerAdd() const { return footerAdd_; }
  // The menu of sizes every add control opens.
  QMenu* addMenu() const { return addMenu_; }

  static constexpr double cornerRadius = 18;
  static constexpr int padding = 10;
  static constexpr int rowInsetX = 12;
  static constexpr int rowInsetY = 10;
  static constexpr QSize thumbnailSize{58, 37};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  QWidget* header();
  QWidget* customForm();
  QWidget* screenRow(const VirtualScreenConfig& screen);
  QWidget* emptyRow();
  PanelChip* addChip(PanelChip::Kind kind, const QString& text);
  QMenu* rateMenu(const VirtualScreenConfig& screen, QWidget* parent);
  void createFromForm();
  void reflectModel();
  class RowSlot;
  QWidget* listEntry(const VirtualScreenConfig& screen);
  void rebuildRows();
  void dropSlot(RowSlot* slot);

  VirtualScreensModel* model_;
  SettingsStore& defaults_;
  Style style_;
  std::function<void()> onMore_;
  RowAccessory rowAccessory_;
  SelfHiding hiding_{*this};
  bool showsCustom_ = false;

  QVBoxLayout* rows_ = nullptr;
  std::vector<RowSlot*> slots_;  // in list order, leaving rows where they stood
  bool listed_ = false;
  QWidget* form_ = nullptr;
  QLineEdit* widthField_ = nullptr;
  QLineEdit* heightField_ = nullptr;
  PanelSwitch* hiDPI_ = nullptr;
  PanelChip* customCreate_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* unsupported_ = nullptr;
  PanelChip* info_ = nullptr;
  PanelChip* addMenuChip_ = nullptr;
  PanelChip* firstRun_ = nullptr;
  TransitionBox* footerAdd_ = nullptr;  // page look: the add menu, or the empty row
  TransitionBox* emptyRow_ = nullptr;
  QMenu* addMenu_ = nullptr;
  QFrame* popover_ = nullptr;
  VirtualScreensOnboarding* onboarding_ = nullptr;
  QMessageBox* deleteQuestion_ = nullptr;
};

}  // namespace tarnivox
