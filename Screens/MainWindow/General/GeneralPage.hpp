#pragma once
// The page of the general settings ("Основные настройки"): the update banner, then the sections
// "Приложение" (icon tiles, login and updates, language and the tour), "HUD яркости и
// громкости" (with the key model only), "Экраны" (remembered settings, keep-awake, display
// groups) and "Дополнительно" (experimental features, the settings file). The optional models
// come from the environment; a missing one leaves its rows out. The page keeps no state: it
// shows the models and its five settings keys, and every control writes straight to them.

#include <QString>
#include <functional>

#include <QWidget>

class QLabel;

namespace tarnivox {

class AppIconTiles;
class DeepDimModel;
class DockIconSetting;
class HotkeysModel;
class HUDStylePicker;
class LanguageRow;
class LaunchAtLoginModel;
class LinkButton;
class MediaKeysModel;
class PageScaffold;
class PageSection;
class PanelChip;
class PanelSwitch;
class Relaunch;
class RowGroup;
class SettingRow;
class SettingsFileRow;
class SettingsStore;
class SettingsTransferModel;
class KeepAwakeModel;
class UpdatesModel;
class URLOpener;
class XDRBoostModel;

class GeneralPage : public QWidget {
  Q_OBJECT

 public:
  // `parent` must be inside the root view whose environment holds the optional models.
  GeneralPage(DockIconSetting& dockIcon, MediaKeysModel* mediaKeys, QString donationURL, SettingsStore& defaults,
              QWidget* parent);

  PageScaffold* scaffold() const { return scaffold_; }
  LinkButton* donationLink() const { return donation_; }
  QWidget* updateBanner() const { return banner_; }
  QLabel* bannerText() const { return bannerText_; }
  PanelChip* installButton() const { return install_; }
  AppIconTiles* iconTiles() const { return tiles_; }
  QLabel* hiddenIconCaption() const { return hiddenIconCaption_; }
  // Absent without their models.
  SettingRow* loginRow() const { return loginRow_; }
  SettingRow* approvalRow() const { return approvalRow_; }
  QLabel* loginError() const { return loginError_; }
  SettingRow* updatesRow() const { return updatesRow_; }
  SettingRow* autoUpdatesRow() const { return autoUpdatesRow_; }
  LanguageRow* languageRow() const { return languageRow_; }
  SettingRow* tourRow() const { return tourRow_; }
  PageSection* hudSection() const { return hudSection_; }
  HUDStylePicker* hudPicker() const { return hudPicker_; }
  RowGroup* keyRows() const { return keyRows_; }
  SettingRow* boostKeysRow() const { return boostKeysRow_; }
  SettingRow* deepDimKeysRow() const { return deepDimKeysRow_; }
  SettingRow* rememberRow() const { return rememberRow_; }
  SettingRow* keepAwakeRow() const { return keepAwakeRow_; }
  SettingRow* experimentalRow() const { return experimentalRow_; }
  SettingsFileRow* settingsFileRow() const { return settingsFileRow_; }
  QLabel* transferMessage() const { return transferMessage_; }
  PanelChip* restartButton() const { return restart_; }
  // The switch of a row, found by its title.
  PanelSwitch* switchOf(const SettingRow* row) const;
  // Whether the desktop shows applications' tray icons: asked at every reflection, and again
  // whenever the page is shown (a panel may have started meanwhile). The system's answer unless
  // a caller gives another.
  void setSystemTrayCheck(std::function<bool()> check);

  static constexpr int sectionSpacing = 10;
  static constexpr int bannerPadding = 12;
  static constexpr double bannerRadius = 12;
  static constexpr double bannerOpacity = 0.1;
  static constexpr int groupsTopPadding = 6;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeBanner();
  QWidget* appSection();
  QWidget* hudSectionContent();
  QWidget* screensSection();
  QWidget* moreSection();
  SettingRow* switchRow(const QString& title, const QString& caption, const char* symbol, const QColor& tint,
                        const QString& tooltip, std::function<void(bool)> write);
  void relaunch();
  void reflect();

  DockIconSetting& dockIcon_;
  MediaKeysModel* mediaKeys_;
  QString donationURL_;
  SettingsStore& defaults_;
  std::function<bool()> hasSystemTray_;
  HotkeysModel* hotkeys_;
  LaunchAtLoginModel* launchAtLogin_;
  UpdatesModel* updates_;
  DeepDimModel* deepDim_;
  XDRBoostModel* xdrBoost_;
  KeepAwakeModel* keepAwake_;
  SettingsTransferModel* transfer_;
  URLOpener* opener_;
  Relaunch* relaunch_;

  PageScaffold* scaffold_ = nullptr;
  LinkButton* donation_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
  PanelChip* install_ = nullptr;
  AppIconTiles* tiles_ = nullptr;
  QLabel* hiddenIconCaption_ = nullptr;
  SettingRow* loginRow_ = nullptr;
  SettingRow* approvalRow_ = nullptr;
  QLabel* loginError_ = nullptr;
  SettingRow* updatesRow_ = nullptr;
  PanelChip* checkButton_ = nullptr;
  SettingRow* autoUpdatesRow_ = nullptr;
  LanguageRow* languageRow_ = nullptr;
  SettingRow* tourRow_ = nullptr;
  PageSection* hudSection_ = nullptr;
  HUDStylePicker* hudPicker_ = nullptr;
  RowGroup* keyRows_ = nullptr;
  SettingRow* boostKeysRow_ = nullptr;
  SettingRow* deepDimKeysRow_ = nullptr;
  SettingRow* rememberRow_ = nullptr;
  SettingRow* keepAwakeRow_ = nullptr;
  SettingRow* experimentalRow_ = nullptr;
  SettingsFileRow* settingsFileRow_ = nullptr;
  QLabel* transferMessage_ = nullptr;
  PanelChip* restart_ = nullptr;
};

}  // namespace tarnivox
