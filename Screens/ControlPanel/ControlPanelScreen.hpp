#pragma once
// The content of the «Пульт», 360 points wide on a glass fill: the header (title, the presets
// menu when chosen, close), the notices, the chosen widgets in scrolling rows, "Изменить «Пульт»"
// and the footer (settings, support, quit). It receives the display list, the brightness and the
// display modes as arguments, the settings store for the stored widget list, the opener of the
// support page and the Accessibility settings (none: those do nothing), and its optional
// models through its environment. The rows follow "panelWidgets", the studio and grayscale at once.

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Panel/PanelLayout.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"

class QLabel;
class QPainter;
class QScrollArea;

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;
class PanelBlock;
class PanelChip;
class PanelGrid;
class PresetMenu;
class SettingsStore;
class SystemColorModel;
class URLOpener;
class StudioModel;

class ControlPanelScreen : public QWidget, public EnvironmentHost {
  Q_OBJECT

 public:
  ControlPanelScreen(DisplayListModel& displayList, BrightnessModel& brightness, DisplayModesModel& modes,
                     SettingsStore& defaults, URLOpener* opener, QString donationURL, ViewEnvironment environment,
                     QWidget* parent = nullptr);

  // Closes the floating panel that shows this content; unset, closing hides the window.
  std::function<void()> closeControlPanel;
  // The application's request to quit; nothing while unset.
  std::function<void()> onQuit;
  // The main screen's visible frame, for the height of the rows; none without a main screen.
  std::function<std::optional<Rect>()> visibleFrame;
  // Brings a window up by its identifier where the router has no hook of its own.
  MainWindowRouter::OpenWindow openWindow;

  const PanelLayout& layout() const { return layout_; }
  PanelGrid* grid() const { return grid_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The presets menu in the header; none unless the presets widget is chosen.
  PresetMenu* presets() const;
  QLabel* noDisplays() const { return noDisplays_; }
  PanelChip* closeButton() const { return close_; }
  PanelChip* editButton() const { return edit_; }
  PanelChip* settingsButton() const { return settings_; }
  PanelChip* supportButton() const { return support_; }
  PanelChip* quitButton() const { return quit_; }
  const QString& donationURL() const { return donationURL_; }

  // Closes the panel: the floating panel's action, else the window hides.
  void close();
  // The height the rows take now: their own, at most the cap.
  int scrollHeight() const;
  // The panel's glass fill and edge in `rect`, as the editor's preview draws it too.
  static void paintGlass(QPainter& painter, const QRectF& rect, const QPalette& palette);

  static constexpr int width = 360;
  static constexpr int padding = 14;
  static constexpr int spacing = 10;
  static constexpr int headerPadding = 4;
  static constexpr int rowsSpacing = 8;
  static constexpr int trailingMargin = 10;
  static constexpr double glassRadius = 26;
  static constexpr double glassOpacity = 0.9;
  static constexpr int settlePasses = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeBlock(PanelWidget widget, QWidget* parent);
  void openSection(MainSection section);
  void reflect();
  void reflectNow();
  void fitScrollArea();

  DisplayListModel& displayList_;
  BrightnessModel& brightness_;
  [[maybe_unused]] DisplayModesModel& modes_;  // for the display cards, which do not show modes yet
  SettingsStore& defaults_;
  URLOpener* opener_;
  QString donationURL_;
  MainWindowRouter* router_;
  SystemColorModel* systemColor_;
  StudioModel* studio_;
  PanelLayout layout_;
  QWidget* header_ = nullptr;
  PanelBlock* headerPresets_ = nullptr;
  QLabel* noDisplays_ = nullptr;
  PanelChip* close_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* rows_ = nullptr;
  PanelGrid* grid_ = nullptr;
  PanelChip* edit_ = nullptr;
  PanelChip* settings_ = nullptr;
  PanelChip* support_ = nullptr;
  PanelChip* quit_ = nullptr;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox
