#pragma once
// The studio's page of the main window: the state and the start button in the header; the
// notice, the Screen Recording block and the last error; the map of the target split by the
// layout; the target displays, the layouts with their sizes, the auto-start card, two options
// and five notes. It keeps no state of its own: every part follows the studio model, and every
// choice goes to the model.

#include <optional>

#include <QWidget>

#include "Entities/Common/Geometry.hpp"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tarnivox {

class ConnectionModel;
class DesktopPictures;
class FlowLayout;
class PageScaffold;
class RowSwitch;
class SettingRow;
class StudioAutoStartCard;
class StudioAutoStartNoticeRow;
class StudioCardButton;
class StudioMainTileMap;
class StudioModel;
class StudioNoteChip;
class SymbolCaption;
class URLOpener;
class WorkingSpinner;

class StudioPage : public QWidget {
  Q_OBJECT

 public:
  // `connection` may be absent: the option to turn the other displays off is then not offered.
  // Without `pictures` the displays' pictures are drawn gradients.
  StudioPage(StudioModel& model, URLOpener& opener, ConnectionModel* connection,
             const DesktopPictures* pictures = nullptr, QWidget* parent = nullptr);

  // The parts, for tests.
  PageScaffold* scaffold() const { return scaffold_; }
  QAbstractButton* startButton() const { return start_; }
  QWidget* badge() const { return badge_; }
  QLabel* badgeText() const { return badgeText_; }
  QWidget* runningMark() const { return runningMark_; }
  QWidget* permissionBlock() const { return permission_; }
  QWidget* permissionButton() const { return permissionButton_; }
  SymbolCaption* errorLine() const { return error_; }
  StudioAutoStartNoticeRow* noticeRow() const { return noticeRow_; }
  StudioMainTileMap* map() const { return map_; }
  QList<StudioCardButton*> targetTiles() const;
  SymbolCaption* noTargetLine() const { return noTarget_; }
  QList<StudioCardButton*> layoutCards() const { return layoutCards_; }
  QLabel* fallbackNote() const { return fallbackNote_; }
  StudioAutoStartCard* autoStartCard() const { return autoStart_; }
  QWidget* options() const { return options_; }
  SettingRow* turnOffRow() const { return turnOffRow_; }
  SettingRow* rateRow() const { return rateRow_; }
  RowSwitch* rateSwitch() const { return rateSwitch_; }
  QList<StudioNoteChip*> notes() const { return notes_; }

 private:
  QWidget* header();
  QWidget* alerts();
  QWidget* hero();
  QWidget* targetSection();
  QWidget* layoutSection();
  QWidget* optionsSection();
  QWidget* notesSection();
  void reflectModel();
  void rebuildTargets();

  StudioModel& model_;
  URLOpener& opener_;
  ConnectionModel* connection_;
  const DesktopPictures* pictures_;
  PageScaffold* scaffold_ = nullptr;
  QAbstractButton* start_ = nullptr;
  QWidget* badge_ = nullptr;
  WorkingSpinner* spinner_ = nullptr;
  QWidget* runningMark_ = nullptr;
  QLabel* badgeText_ = nullptr;
  QVBoxLayout* alertRows_ = nullptr;
  StudioAutoStartNoticeRow* noticeRow_ = nullptr;
  QWidget* permission_ = nullptr;
  QWidget* permissionButton_ = nullptr;
  SymbolCaption* error_ = nullptr;
  QVBoxLayout* heroColumn_ = nullptr;
  StudioMainTileMap* map_ = nullptr;
  std::optional<std::pair<Size, double>> mapTarget_;
  SymbolCaption* noTarget_ = nullptr;
  QWidget* tileHost_ = nullptr;
  FlowLayout* tiles_ = nullptr;
  QList<StudioCardButton*> layoutCards_;
  QList<QLabel*> layoutCaptions_;
  QLabel* fallbackNote_ = nullptr;
  StudioAutoStartCard* autoStart_ = nullptr;
  QWidget* options_ = nullptr;
  SettingRow* turnOffRow_ = nullptr;
  RowSwitch* turnOffSwitch_ = nullptr;
  SettingRow* rateRow_ = nullptr;
  RowSwitch* rateSwitch_ = nullptr;
  QList<StudioNoteChip*> notes_;
};

}  // namespace tarnivox
