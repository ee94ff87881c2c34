#pragma once
// The small control pages put beside a display: a chip that shows or hides the display's
// picture-in-picture window, and a chevron menu with the other ways in (one of the display's
// windows, an application's windows, full screen on another display) and the capture options.
// Two popovers hang from it: the picker of windows or applications, and the problem popover
// that shows a missing permission or the model's last error after an action. Everything goes
// through the model; without one the control shows nothing.

#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <QCoroTask>
#include <QFrame>  // the popovers' accessors read QPointer<QFrame>, which needs the whole class
#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/PictureInPicture/CaptureApp.hpp"
#include "Entities/PictureInPicture/CaptureWindow.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QMenu;

namespace tarnivox {

class PanelChip;
class PictureInPictureModel;
class URLOpener;

class PictureInPictureButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* screenRecordingSettings =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
  // Frames per second offered; none: the display's own rate.
  static constexpr std::array<std::optional<int>, 4> frameRates{15, 30, 60, std::nullopt};
  static constexpr double pickerWidth = 300;
  static constexpr double pickerMaxHeight = 360;

  // What the picker lists.
  using SourceList = std::variant<std::vector<CaptureWindow>, std::vector<CaptureApp>>;

  PictureInPictureButton(DisplayID display, PictureInPictureModel* model, URLOpener* opener = nullptr,
                         QWidget* parent = nullptr);
  ~PictureInPictureButton() override;

  PanelChip* mainButton() const { return main_; }
  PanelChip* menuButton() const { return more_; }
  // The chevron's menu as it stands now (made afresh for each opening).
  QMenu* buildMenu();
  const std::optional<SourceList>& picker() const { return picker_; }
  bool showsProblem() const { return showsProblem_; }
  // The open popovers (none while closed).
  QFrame* pickerPopover() const { return pickerPopover_; }
  QFrame* problemPopover() const { return problemPopover_; }

  // The frame-rate choice's title: "15 к/с" … "Как у экрана".
  static QString frameRateTitle(std::optional<int> rate);

 signals:
  // An action started from the control has ended (tests wait for it).
  void actionFinished();

 private:
  void reflectModel();
  void run(std::function<QCoro::Task<void>()> action);
  static QCoro::Task<void> runAction(QPointer<PictureInPictureButton> self, std::function<QCoro::Task<void>()> action);
  void setPicker(std::optional<SourceList> list);
  void setShowsProblem(bool shows);
  QFrame* makePopover();
  static void dismiss(QPointer<QFrame>& popover, const QObject*& identity);
  void placePopover(QFrame* popover);
  QWidget* pickerContent();
  void pickWindow(const CaptureWindow& window);
  void pickApp(const CaptureApp& app);

  DisplayID display_;
  QPointer<PictureInPictureModel> model_;
  URLOpener* opener_;
  SelfHiding hiding_{*this};
  PanelChip* main_ = nullptr;
  PanelChip* more_ = nullptr;
  QPointer<QMenu> menu_;
  std::optional<SourceList> picker_;
  bool showsProblem_ = false;
  QPointer<QFrame> pickerPopover_;
  QPointer<QFrame> problemPopover_;
  // The open popovers as plain identities, compared when one is destroyed (by its dismissal).
  const QObject* pickerIdentity_ = nullptr;
  const QObject* problemIdentity_ = nullptr;
};

}  // namespace tarnivox
