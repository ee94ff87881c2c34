#pragma once
// The studio's card in the control panel: a header (the feature icon, "Студия", the auto-start
// mark, the help button, the disclosure button and the on/off switch) over the details: the
// layout choices with the main-tile glyph of the current layout, the target display, a status
// that follows the studio's state, the last error and the auto-start notice. The details stay
// open while the studio needs attention (it is not off, or there is an error or a notice), else
// while the user has unfolded them. The help button opens the three-page help in a popover.
// Without a model it shows nothing and takes no room.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "Entities/Studio/StudioAutoStart.hpp"
#include "Entities/Studio/StudioLayout.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace tarnivox {

class PanelChip;
class PanelDisclosureButton;
class PanelSwitch;
class StudioAutoStartNoticeRow;
class StudioHelp;
class StudioMainTileGlyph;
class StudioModel;
class TransitionBox;
class URLOpener;
class WorkingSpinner;

class StudioSection : public QWidget {
  Q_OBJECT

 public:
  using NameSource = std::function<std::optional<std::string>(const std::string& hardwareKey)>;

  // `onMore` may be empty: the help then offers no "Подробнее".
  StudioSection(StudioModel* model, URLOpener& opener, std::function<void()> onMore = {}, QWidget* parent = nullptr);
  ~StudioSection() override;

  // The spoken name of a layout.
  static QString name(StudioLayout layout);
  // The Screen Recording pane of the system settings.
  static QString screenRecordingSettings();
  // The auto-start mark's tooltip: the triggers' displays (named by `names`, else by their
  // stored names), with their modes where they have some, as alternatives.
  static QString autoStartHelp(const std::vector<StudioAutoStart::Trigger>& triggers, const NameSource& names);
  // The running studio's line about where the Dock is.
  static QString mainTileText(StudioLayout layout, int mainTile);

  bool needsAttention() const;
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  void openHelp();
  void closeHelp();
  StudioHelp* help() const { return help_; }

  // The parts, for the hosts and tests.
  PanelSwitch* powerSwitch() const { return switch_; }
  PanelDisclosureButton* disclosure() const { return disclosure_; }
  PanelChip* helpButton() const { return helpButton_; }
  QWidget* autoStartMark() const { return mark_; }
  TransitionBox* details() const { return details_; }
  PanelChip* layoutChip(StudioLayout layout) const;
  StudioMainTileGlyph* mainTileGlyph() const { return glyph_; }
  QLabel* targetCaption() const { return targetCaption_; }
  PanelChip* targetMenuChip() const { return targetChip_; }
  QMenu* targetMenu() const { return targetMenu_; }
  QLabel* statusCaption() const { return statusCaption_; }
  PanelChip* settingsButton() const { return settingsButton_; }
  QLabel* mainTileLine() const { return mainTileLine_; }
  QLabel* errorLine() const { return error_; }
  StudioAutoStartNoticeRow* noticeRow() const { return noticeRow_; }

  static constexpr double cornerRadius = 18;
  static constexpr int padding = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* header();
  QWidget* layoutRow();
  QWidget* statusRows();
  void placeLayoutItems();
  void rebuildTargetMenu();
  void reflectModel();

  StudioModel* model_;
  URLOpener& opener_;
  std::function<void()> onMore_;
  SelfHiding hiding_{*this};
  bool expanded_ = false;

  QWidget* icon_ = nullptr;
  QWidget* mark_ = nullptr;
  PanelChip* helpButton_ = nullptr;
  PanelDisclosureButton* disclosure_ = nullptr;
  PanelSwitch* switch_ = nullptr;
  TransitionBox* details_ = nullptr;
  QVBoxLayout* detailRows_ = nullptr;
  QHBoxLayout* layoutItems_ = nullptr;
  std::vector<PanelChip*> layoutChips_;  // in the order of the layouts
  StudioMainTileGlyph* glyph_ = nullptr;
  QLabel* targetCaption_ = nullptr;
  PanelChip* targetChip_ = nullptr;
  QMenu* targetMenu_ = nullptr;
  QLabel* statusCaption_ = nullptr;
  QWidget* permissionRow_ = nullptr;
  QLabel* permissionCaption_ = nullptr;
  PanelChip* settingsButton_ = nullptr;
  QWidget* startingRow_ = nullptr;
  WorkingSpinner* startingSpinner_ = nullptr;
  QWidget* movingRow_ = nullptr;
  WorkingSpinner* movingSpinner_ = nullptr;
  QLabel* mainTileLine_ = nullptr;
  QLabel* error_ = nullptr;
  StudioAutoStartNoticeRow* noticeRow_ = nullptr;
  QFrame* popover_ = nullptr;
  StudioHelp* help_ = nullptr;
};

}  // namespace tarnivox
