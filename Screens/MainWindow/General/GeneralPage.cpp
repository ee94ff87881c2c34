/*
 * Builds the general settings page and keeps its controls in step with the models and the settings
 * store behind them. Controls write straight to a model or to the store; the signals and observers
 * connected in the constructor lead back to reflect, which reads the state again and sets the
 * widgets from it. Models taken from the environment may be absent, in which case their rows are
 * not built, so reflect tests for the model or the row before it touches them. The sections must
 * all be built before reflect first runs.
 */
#include "Screens/MainWindow/General/GeneralPage.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "Entities/Common/BuildVersion.hpp"
#include "Entities/Services/AppLifecycle/DockIconSetting.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsSection.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MediaKeys/AccessibilityPermissionRow.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Screens/MainWindow/General/AppIconTiles.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"
#include "Screens/MainWindow/General/LanguageRow.hpp"
#include "Screens/MainWindow/General/SettingsFileRow.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace Content = GeneralPageContent;
using namespace TilePalette;

namespace {

// The update banner's card: the accent, faint, behind its row.
class BannerCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Panel::withOpacity(Panel::accent(), GeneralPage::bannerOpacity));
    p.drawRoundedRect(QRectF(rect()), GeneralPage::bannerRadius, GeneralPage::bannerRadius);
  }
};

// The banner's symbol, in the accent colour.
class BannerSymbol : public QWidget {
 public:
  BannerSymbol() { setFixedSize(16, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Symbols::paint(p, "arrow.down.circle.fill", QRectF(rect()).center(), 14, Panel::accent(), QFont::DemiBold);
  }
};

// A label in the caption font whose colour is a palette role: red for failures.
QLabel* messageLabel() {
  auto* label = Panel::captionLabel(QString());
  QPalette red = label->palette();
  // The red waits in the Text role and shows once setFailed points the label at that role.
  red.setColor(QPalette::Text, Panel::red());
  label->setPalette(red);
  return label;
}

void setFailed(QLabel& label, bool failed) {
  // Switching the role leaves the palette alone, so one label can go back and forth between a
  // failure and an ordinary message.
  label.setForegroundRole(failed ? QPalette::Text : QPalette::PlaceholderText);
}

QVBoxLayout* column(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

void setChecked(PanelSwitch* control, bool on) {
  // A null control is passed over, which lets callers hand in the result of switchOf unchecked. A
  // switch that already agrees is left alone, as after a click whose value the model has taken.
  if (control && control->isChecked() != on) control->setChecked(on);
}

}  // namespace

// dockIcon is held by reference and must outlive the page. The environment models are looked up
// before the body runs because the section builders decide by these pointers which rows to make.
GeneralPage::GeneralPage(DockIconSetting& dockIcon, MediaKeysModel* mediaKeys, QString donationURL,
                         SettingsStore& defaults, QWidget* parent)
    : QWidget(parent),
      dockIcon_(dockIcon),
      mediaKeys_(mediaKeys),
      donationURL_(std::move(donationURL)),
      defaults_(defaults),
      hasSystemTray_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      hotkeys_(environmentModel<HotkeysModel>(this)),
      launchAtLogin_(environmentModel<LaunchAtLoginModel>(this)),
      updates_(environmentModel<UpdatesModel>(this)),
      deepDim_(environmentModel<DeepDimModel>(this)),
      xdrBoost_(environmentModel<XDRBoostModel>(this)),
      keepAwake_(environmentModel<KeepAwakeModel>(this)),
      transfer_(environmentModel<SettingsTransferModel>(this)),
      opener_(environmentModel<URLOpener>(this)),
      relaunch_(environmentModel<Relaunch>(this)) {
  auto* content = new QWidget;
  auto* layout = column(content, sectionSpacing);
  layout->addWidget(makeBanner());
  layout->addWidget(new PageSection({QStringLiteral("Приложение"), {}, {}, "app.badge", tileBlue()}, appSection()));
  // hudSectionContent dereferences mediaKeys_, so it may be called only under this test.
  if (mediaKeys_) {
    hudSection_ = new PageSection({QStringLiteral("HUD яркости и громкости"), {},
                                   QStringLiteral("Свой HUD показывает яркость и громкость при нажатии их клавиш."),
                                   "sun.max.fill", tileOrange()},
                                  hudSectionContent());
    layout->addWidget(hudSection_);
  }
  layout->addWidget(new PageSection({QStringLiteral("Экраны"), {}, {}, "display.2", tileGreen()}, screensSection()));
  layout->addWidget(new PageSection({QStringLiteral("Дополнительно"), {}, {}, "ellipsis", tileGray()}, moreSection()));

  donation_ = new LinkButton(QStringLiteral("Поддержать проект"), QStringLiteral("heart.fill"));
  donation_->setTint(Panel::pink());
  connect(donation_, &QAbstractButton::clicked, this, [this] {
    // The button is there even without an opener, and a click then does nothing.
    if (opener_) opener_->open(donationURL_.toStdString());
  });
  scaffold_ = new PageScaffold(QStringLiteral("Основные настройки"), Content::versionLine(BuildVersion::version),
                               donation_, content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);

  // One handler serves all the sources: it reads everything again, so it doesn't matter which of
  // them changed or in what order signals arrive. The page is the context object of the
  // connections, which end with it.
  const auto reflectAll = [this] { reflect(); };
  connect(&dockIcon_, &DockIconSetting::modeChanged, this, reflectAll);
  // Settings that reflect reads from the store are watched by key. A new control backed by the
  // store needs its key in this list, or it goes stale when the value is changed elsewhere.
  for (const auto key : {MenuBarIcon::defaultsKey, HUDLook::defaultsKey, Experimental::defaultsKey,
                         RestoreModel::enabledKey})
    defaults_.observe(key, this, reflectAll);
  if (hotkeys_) {
    connect(hotkeys_, &HotkeysModel::bindingsChanged, this, reflectAll);
    connect(hotkeys_, &HotkeysModel::problemsChanged, this, reflectAll);
  }
  if (launchAtLogin_) {
    connect(launchAtLogin_, &LaunchAtLoginModel::statusChanged, this, reflectAll);
    connect(launchAtLogin_, &LaunchAtLoginModel::errorChanged, this, reflectAll);
    // An approval given in the system's settings shows once the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) launchAtLogin_->refresh();
    });
  }
  if (updates_) {
    connect(updates_, &UpdatesModel::availableVersionChanged, this, reflectAll);
    connect(updates_, &UpdatesModel::canCheckChanged, this, reflectAll);
    connect(updates_, &UpdatesModel::checksAutomaticallyChanged, this, reflectAll);
  }
  if (mediaKeys_) connect(mediaKeys_, &MediaKeysModel::isEnabledChanged, this, reflectAll);
  if (xdrBoost_) {
    // The headrooms matter because the row for keys above 100 % is shown only while a capable
    // display is present.
    connect(xdrBoost_, &XDRBoostModel::headroomsChanged, this, reflectAll);
    connect(xdrBoost_, &XDRBoostModel::keysEnterBoostChanged, this, reflectAll);
  }
  if (deepDim_) connect(deepDim_, &DeepDimModel::keysEnterChanged, this, reflectAll);
  if (keepAwake_) connect(keepAwake_, &KeepAwakeModel::isEnabledChanged, this, reflectAll);
  if (transfer_) {
    connect(transfer_, &SettingsTransferModel::messageChanged, this, reflectAll);
    connect(transfer_, &SettingsTransferModel::failedChanged, this, reflectAll);
    connect(transfer_, &SettingsTransferModel::needsRestartChanged, this, reflectAll);
  }
  // Connections deliver later changes and not the present state, so this first call fills in the
  // texts, switches and visibility. It comes last because it uses widgets from all the sections.
  reflect();
}

QWidget* GeneralPage::makeBanner() {
  // The banner is built even without an updates model, and reflect keeps it hidden until a version
  // is available.
  banner_ = new BannerCard;
  auto* row = new QHBoxLayout(banner_);
  row->setContentsMargins(bannerPadding, bannerPadding, bannerPadding, bannerPadding);
  bannerText_ = new QLabel;
  bannerText_->setFont(Panel::nameFont());
  QPalette accent = bannerText_->palette();
  accent.setColor(QPalette::WindowText, Panel::accent());
  bannerText_->setPalette(accent);
  row->addWidget(new BannerSymbol, 0, Qt::AlignVCenter);
  row->addWidget(bannerText_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  install_ = new PanelChip(QStringLiteral("Установить"), PanelChip::Kind::selected);
  connect(install_, &QAbstractButton::clicked, this, [this] {
    // Installing goes through the same check call as the button in the updates row. The pointer is
    // tested here because the banner, unlike that row, exists without the model.
    if (updates_) updates_->check();
  });
  row->addWidget(install_, 0, Qt::AlignVCenter);
  return banner_;
}

SettingRow* GeneralPage::switchRow(const QString& title, const QString& caption, const char* symbol,
                                   const QColor& tint, const QString& tooltip, std::function<void(bool)> write) {
  // The row starts without a state of its own; reflect sets the switch from the model or the
  // store. The write function runs long after this call, so whatever it captures must live as long
  // as the row.
  auto* control = new RowSwitch(title, std::move(write));
  // An empty caption is turned into no caption at all, so the row is not given a blank second
  // line.
  auto* row = new SettingRow(title, caption.isEmpty() ? std::nullopt : std::optional(caption), symbol, tint, control);
  if (!tooltip.isEmpty()) row->setToolTip(tooltip);
  return row;
}

PanelSwitch* GeneralPage::switchOf(const SettingRow* row) const {
  // The search returns the first switch among the row's descendants, so a row should hold one at
  // most. A null row gives a null switch, which setChecked accepts.
  return row ? row->findChild<PanelSwitch*>() : nullptr;
}

QWidget* GeneralPage::appSection() {
  auto* section = new QWidget;
  auto* layout = column(section, sectionSpacing);
  // Both writes come back by themselves, the mode through modeChanged and the icon through its
  // observed key, and the tiles then take their new look from reflect.
  tiles_ = new AppIconTiles([this](DockIconMode mode) { dockIcon_.setMode(mode); },
                            [this](bool shown) { defaults_.setValue(MenuBarIcon::defaultsKey, PropertyValue(shown)); });
  layout->addWidget(tiles_);
  // The caption starts empty; reflect writes its text and shows it when the icon cannot be seen.
  hiddenIconCaption_ = Panel::captionLabel(QString());
  layout->addWidget(hiddenIconCaption_);

  // The group is made if at least one of the two models exists, so no empty group is laid out.
  // Inside, the handlers use their model without a test, since the row exists only with it.
  if (launchAtLogin_ || updates_) {
    auto* group = new RowGroup;
    if (launchAtLogin_) {
      loginRow_ = switchRow(
          QStringLiteral("Открывать при входе в систему"),
          QStringLiteral("Пресеты и правила работают, пока приложение запущено"), "power", tileGreen(),
          QStringLiteral(
              "Пресеты, правила и запоминание настроек экранов работают, только пока приложение запущено."),
          [this](bool on) { launchAtLogin_->setEnabled(on); });
      group->addRow(loginRow_);
      auto* open = new PanelChip(QStringLiteral("Открыть автозапуск"), PanelChip::Kind::selected);
      connect(open, &QAbstractButton::clicked, this, [this] { launchAtLogin_->openSystemSettings(); });
      // This row is always built along with the login switch but shows only while the login item's
      // status is requiresApproval.
      approvalRow_ = new SettingRow(QStringLiteral("Система ждёт разрешения в настройках автозапуска."),
                                    std::nullopt, "exclamationmark.triangle.fill", tileOrange(), open);
      // The title is a whole sentence and shares the row with a button, so it has to be able to
      // wrap.
      approvalRow_->title()->setWordWrap(true);
      group->addRow(approvalRow_);
    }
    if (updates_) {
      checkButton_ = new PanelChip(QStringLiteral("Проверить обновления…"));
      connect(checkButton_, &QAbstractButton::clicked, this, [this] { updates_->check(); });
      updatesRow_ = new SettingRow(QStringLiteral("Обновления"), std::nullopt, "arrow.down.circle.fill", tileBlue(),
                                   checkButton_);
      group->addRow(updatesRow_);
      autoUpdatesRow_ = switchRow(QStringLiteral("Проверять обновления автоматически"), QString(),
                                  "clock.arrow.circlepath", tileBlue(), QString(),
                                  [this](bool on) { updates_->setChecksAutomatically(on); });
      group->addRow(autoUpdatesRow_);
    }
    layout->addWidget(group);
  }
  if (launchAtLogin_) {
    loginError_ = messageLabel();
    // This label carries nothing but errors, so it is set to red once, unlike the transfer
    // message, which reflect switches each time.
    setFailed(*loginError_, true);
    layout->addWidget(loginError_);
  }

  auto* group = new RowGroup;
  // The row gets a callback instead of the relaunch model, so it need not know whether there is
  // one.
  languageRow_ = new LanguageRow(defaults_, Content::launchLanguage(defaults_), [this] { relaunch(); });
  group->addRow(languageRow_);
  const QString tourCaption = QStringLiteral("Короткий обзор: «Пульт», «Стол», экраны, пресеты и возможности.");
  auto* again = new PanelChip(QStringLiteral("Показать знакомство снова"));
  again->setToolTip(tourCaption);
  // The chip opens nothing itself: it sets the seen flag in the store back to false and leaves the
  // tour to whatever reads that flag.
  connect(again, &QAbstractButton::clicked, this,
          [this] { defaults_.setValue(Content::welcomeSeenKey, PropertyValue(false)); });
  tourRow_ = new SettingRow(QStringLiteral("Знакомство с приложением"), tourCaption, "sparkles", tilePurple(), again);
  group->addRow(tourRow_);
  layout->addWidget(group);
  return section;
}

QWidget* GeneralPage::hudSectionContent() {
  auto* section = new QWidget;
  auto* layout = column(section, sectionSpacing);
  // The chosen style is handed to the media-keys model and the store together, and reflect reads
  // it back from the same two. That is why the page listens both to isEnabledChanged and to the
  // HUD look's key.
  hudPicker_ = new HUDStylePicker(
      [this](std::optional<HUDLook> style) { Content::setHUDStyle(*mediaKeys_, defaults_, style); },
      mediaKeys_->offersSystemHUD());
  layout->addWidget(hudPicker_);
  auto* note = Panel::captionLabel(QStringLiteral("Клавиши внешних мониторов работают только со своим HUD"));
  note->setToolTip(QStringLiteral("Свой HUD показывает яркость и громкость при нажатии их клавиш."));
  layout->addWidget(note);
  // The permission row takes the opener by reference, so it is left out when there is none.
  if (opener_) layout->addWidget(new AccessibilityPermissionRow(*mediaKeys_, *opener_));
  // The group is laid out even if neither row below is built; reflect then finds no row to show
  // and hides it.
  keyRows_ = new RowGroup;
  if (xdrBoost_) {
    boostKeysRow_ = switchRow(QStringLiteral("Клавиши выше 100 %"), QStringLiteral("Ярче обычного максимума, для яркого солнца"),
                              "sun.max.fill", tileOrange(), QString(),
                              [this](bool on) { xdrBoost_->setKeysEnterBoost(on); });
    keyRows_->addRow(boostKeysRow_);
  }
  if (deepDim_) {
    deepDimKeysRow_ = switchRow(QStringLiteral("Клавиши ниже 0 %"),
                                QStringLiteral("Темнее минимума подсветки, для тёмной комнаты"), "moon.stars.fill",
                                tileIndigo(), QString(), [this](bool on) { deepDim_->setKeysEnter(on); });
    keyRows_->addRow(deepDimKeysRow_);
  }
  layout->addWidget(keyRows_);
  return section;
}

QWidget* GeneralPage::screensSection() {
  auto* section = new QWidget;
  // The spacing is 0 here, and the one gap, above the display groups, is added by hand further
  // down.
  auto* layout = column(section, 0);
  auto* group = new RowGroup;
  // This row depends on no model: it writes the key in the store, and the observer on that key
  // brings the change back.
  rememberRow_ = switchRow(
      QStringLiteral("Запоминать настройки экранов"), QStringLiteral("Вернёт зеркалирование, расположение и разрешение"),
      "memories", tileGreen(),
      QStringLiteral("Когда экран переподключается — например, после сна или смены режима, — приложение вернёт "
                     "зеркалирование, основной экран, расположение и разрешение."),
      [this](bool on) { defaults_.setValue(RestoreModel::enabledKey, PropertyValue(on)); });
  group->addRow(rememberRow_);
  if (keepAwake_) {
    keepAwakeRow_ = switchRow(QStringLiteral("Компьютер не засыпает"), QStringLiteral("Пока подключён внешний монитор"),
                              "cup.and.saucer.fill", tileIndigo(),
                              QStringLiteral("Экран может гаснуть, а компьютер не уснёт: удобно с закрытой крышкой и для "
                                             "долгих задач."),
                              [this](bool on) { keepAwake_->setEnabled(on); });
    group->addRow(keepAwakeRow_);
  }
  layout->addWidget(group);
  layout->addSpacing(groupsTopPadding);
  layout->addWidget(new DisplayGroupsSection(environmentModel<DisplayGroupsModel>(this)));
  return section;
}

QWidget* GeneralPage::moreSection() {
  auto* section = new QWidget;
  auto* layout = column(section, sectionSpacing);
  auto* group = new RowGroup;
  experimentalRow_ = switchRow(
      QStringLiteral("Экспериментальные функции"), QStringLiteral("Недокументированные возможности системы"), "flask.fill",
      tilePurple(),
      QStringLiteral("Отключение экрана без кабеля, принудительный HDR, планшет как монитор, EDID, цветовой формат "
                     "сигнала и страница «Интеграции». Могут вести себя странно после обновления системы."),
      [this](bool on) { defaults_.setValue(Experimental::defaultsKey, PropertyValue(on)); });
  group->addRow(experimentalRow_);
  if (transfer_) {
    settingsFileRow_ = new SettingsFileRow(*transfer_);
    group->addRow(settingsFileRow_);
  }
  layout->addWidget(group);
  // The model is tested a second time because the message and the restart button belong below the
  // group, which has to be added to the layout first.
  if (transfer_) {
    transferMessage_ = messageLabel();
    layout->addWidget(transferMessage_);
    restart_ = new PanelChip(QStringLiteral("Перезапустить"), PanelChip::Kind::selected);
    restart_->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(restart_, &QAbstractButton::clicked, this, [this] { relaunch(); });
    // The alignment keeps the chip at its own width; without it the layout would stretch it across
    // the column.
    layout->addWidget(restart_, 0, Qt::AlignLeft);
  }
  return section;
}

void GeneralPage::relaunch() {
  // Both the language row and the restart button end up here; without a relaunch object the call
  // does nothing.
  if (relaunch_) (*relaunch_)();
}

void GeneralPage::showEvent(QShowEvent* event) {
  // The login item can be changed in the system's settings while the page is hidden, so its state
  // is fetched before reflect reads it.
  if (launchAtLogin_) launchAtLogin_->refresh();
  // Tray availability has no change signal in Qt, so showing the page is one of the moments at
  // which it is asked again.
  reflect();
  QWidget::showEvent(event);
}

void GeneralPage::setSystemTrayCheck(std::function<bool()> check) {
  // An empty function is allowed and makes reflect treat the tray as present.
  hasSystemTray_ = std::move(check);
  reflect();
}

void GeneralPage::reflect() {
  // The model and the version are tested together, which is what allows the version to be
  // dereferenced for the banner's text.
  const bool hasVersion = updates_ && updates_->availableVersion().has_value();
  banner_->setVisible(hasVersion);
  if (hasVersion)
    bannerText_->setText(QStringLiteral("Доступно обновление ") + QString::fromStdString(*updates_->availableVersion()));

  const auto combo =
      hotkeys_ ? Content::controlPanelCombo(hotkeys_->bindings(), hotkeys_->problems()) : std::nullopt;
  const bool showsMenuBarIcon = MenuBarIcon::isShown(defaults_.value(MenuBarIcon::defaultsKey));
  const bool hasTray = !hasSystemTray_ || hasSystemTray_();
  tiles_->reflect(dockIcon_.mode(), showsMenuBarIcon, Content::menuBarHelp(combo), hasTray);
  hiddenIconCaption_->setText(Content::hiddenIconCaption(combo));
  // The caption shows when the icon is switched off or there is no tray; with the icon on and a
  // tray present it is hidden.
  hiddenIconCaption_->setVisible(!showsMenuBarIcon || !hasTray);

  if (launchAtLogin_) {
    setChecked(switchOf(loginRow_), launchAtLogin_->isEnabled());
    approvalRow_->setVisible(launchAtLogin_->status() == LoginItemStatus::requiresApproval);
    const auto& error = launchAtLogin_->error();
    // A cleared error empties the label as well as hiding it, so no old text is left behind.
    loginError_->setText(error ? QString::fromStdString(*error) : QString());
    loginError_->setVisible(error.has_value());
  }
  if (updates_) {
    // Only the button follows canCheck; the switch for automatic checks stays usable meanwhile.
    checkButton_->setEnabled(updates_->canCheck());
    setChecked(switchOf(autoUpdatesRow_), updates_->checksAutomatically());
  }

  // The picker and the key rows exist only when the page was given a media-keys model.
  if (mediaKeys_) {
    hudPicker_->setSelection(Content::hudStyle(*mediaKeys_, defaults_));
    bool anyKeyRow = false;
    // The row was built only if xdrBoost_ was there, so testing the row covers the model too.
    if (boostKeysRow_) {
      const bool capable = xdrBoost_->hasCapableDisplay();
      boostKeysRow_->setVisible(capable);
      // The switch is set even while the row is hidden, so it is right as soon as a capable
      // display appears.
      setChecked(switchOf(boostKeysRow_), xdrBoost_->keysEnterBoost());
      anyKeyRow = anyKeyRow || capable;
    }
    if (deepDimKeysRow_) {
      setChecked(switchOf(deepDimKeysRow_), deepDim_->keysEnter());
      // Dimming below 0 % asks nothing of the display here, so this row alone is enough to keep
      // the group.
      anyKeyRow = true;
    }
    // The group needs the media keys enabled and a row to show. With the keys enabled, no deep-dim
    // model and no capable display, anyKeyRow stays false and the group is hidden.
    keyRows_->setVisible(mediaKeys_->isEnabled() && anyKeyRow);
  }

  // The second argument is the value for a key not yet stored, so remembering counts as on until
  // the user turns it off.
  setChecked(switchOf(rememberRow_), defaults_.boolValue(RestoreModel::enabledKey, true));
  if (keepAwake_) setChecked(switchOf(keepAwakeRow_), keepAwake_->isEnabled());
  setChecked(switchOf(experimentalRow_), defaults_.boolValue(Experimental::defaultsKey));
  if (transfer_) {
    const auto& message = transfer_->message();
    transferMessage_->setText(message ? QString::fromStdString(*message) : QString());
    transferMessage_->setVisible(message.has_value());
    // The same label reports success and failure, so its colour is set again along with the text.
    setFailed(*transferMessage_, transfer_->failed());
    // The button follows needsRestart alone and does not depend on a message being shown.
    restart_->setVisible(transfer_->needsRestart());
  }
}

}  // namespace tarnivox
