/*
 * Lets the user pick the interface language and shows whether a restart is needed for it. The
 * constructor fills the picker and selects the saved code; a user's pick then goes through choose,
 * which stores it and has reflect compare it with the launch language.
 */
#include "Screens/MainWindow/General/LanguageRow.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace Content = GeneralPageContent;

namespace {

// The constructor finds these two controls by type, so a second chip or combo box added here could
// be taken for them.
QWidget* accessory() {
  auto* restart = new PanelChip(QStringLiteral("Перезапустить"), PanelChip::Kind::selected);
  auto* picker = new QComboBox;
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(LanguageRow::spacing);
  layout->addWidget(restart, 0, Qt::AlignVCenter);
  layout->addWidget(picker, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

LanguageRow::LanguageRow(SettingsStore& defaults, QString atLaunch, std::function<void()> relaunch, QWidget* parent)
    : SettingRow(QStringLiteral("Язык"), QStringLiteral("Язык сменится после перезапуска"), "globe",
                 TilePalette::tileBlue(),
                 accessory(), parent),
      defaults_(defaults),
      atLaunch_(std::move(atLaunch)),
      choice_(Content::savedLanguage(defaults)),
      picker_(findChild<QComboBox*>()),
      restart_(findChild<PanelChip*>()) {
  picker_->setAccessibleName(QStringLiteral("Язык"));
  picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  picker_->addItem(QStringLiteral("Как в системе"), QString());
  picker_->insertSeparator(1);
  // Each item carries its code as data, and the system entry carries an empty one, which
  // storeLanguage turns into removing the key.
  for (const auto& [code, name] : Content::languages()) picker_->addItem(name, code);
  // A saved code that is not in the list shows as the system's choice but stays stored.
  picker_->setCurrentIndex(std::max(0, picker_->findData(choice_)));
  // The activated signal comes from the user's picks, not from setCurrentIndex, so showing the
  // saved language writes nothing.
  connect(picker_, &QComboBox::activated, this, [this](int index) { choose(picker_->itemData(index).toString()); });
  if (relaunch)
    connect(restart_, &QAbstractButton::clicked, this, [relaunch = std::move(relaunch)] { relaunch(); });
  reflect();
}

void LanguageRow::choose(const QString& code) {
  // choice_ holds the real saved code even when the picker shows the system entry for an unlisted
  // one, so picking that entry still removes the key.
  if (code == choice_) return;
  choice_ = code;
  Content::storeLanguage(defaults_, code);
  reflect();
}

void LanguageRow::reflect() {
  // Compared with the launch language, not the previous choice: going from "ru" to "en" shows the
  // caption and button, and going back to "ru" hides them.
  const bool pending = choice_ != atLaunch_;
  caption()->setVisible(pending);
  restart_->setVisible(pending);
}

}  // namespace tarnivox
