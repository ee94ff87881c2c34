/*
 * Lays out the entry fields, buttons and status lines, and keeps them in step with the model.
 * Edits and the model's signals all lead to reflectModel, which works the whole state out again
 * from draft and the model, so no separate state has to be kept current. Pressing install runs
 * requestInstall, which asks for confirmation and then starts the model's coroutine. Without an
 * override path the constructor stops early and the control pointers stay null.
 */
#include "Features/OverrideDefaultResolution/DefaultResolutionSection.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Shared/Controls/ConfirmQuestion.hpp"
#include "Shared/Controls/NumberField.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {
const QString DefaultResolutionSection::confirmTitle = QStringLiteral("Записать настройку в систему?");
const QString DefaultResolutionSection::confirmMessage = QStringLiteral(
    "Система попросит пароль администратора. Настройка ляжет в папку настроек мониторов и подействует на все мониторы этой "
    "модели после перезагрузки компьютера. «Сбросить» вернёт как было");

DefaultResolutionSection::DefaultResolutionSection(std::string hardwareKey, std::optional<DisplayMode> current,
                                                   DefaultResolutionModel& model, QWidget* parent)
    : QWidget(parent),
      hardwareKey_(std::move(hardwareKey)),
      current_(std::move(current)),
      model_(model),
      path_(DisplayOverridePlist::path(hardwareKey_)) {
  confirm = [this](const QString& title, const QString& message) { return askToConfirm(this, title, message, QStringLiteral("Установить")); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(columnSpacing);
  // Returning before the connections are made matters: reflectModel dereferences path_ and the
  // controls without checking them.
  if (!path_) {
    hiding_.offer(false);
    return;
  }

  auto* entry = new QHBoxLayout;
  entry->setSpacing(entrySpacing);
  width_ = new NumberField(QStringLiteral("Ширина"), this);
  height_ = new NumberField(QStringLiteral("Высота"), this);
  rate_ = new NumberField(QStringLiteral("Частота"), this);
  if (current_) {
    width_->setHint(current_->width);
    height_->setHint(current_->height);
    // This is the same number that draft falls back to, so the hint matches what an empty rate
    // field will install.
    rate_->setHint(currentRate());
  }
  entry->addWidget(width_);
  entry->addWidget(NumberField::sign(QStringLiteral("×"), this));
  entry->addWidget(height_);
  entry->addWidget(NumberField::sign(QStringLiteral("@"), this));
  entry->addWidget(rate_);
  entry->addWidget(NumberField::sign(QStringLiteral("Гц"), this));
  entry->addStretch(1);
  column->addLayout(entry);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(buttonSpacing);
  install_ = new PanelChip(QStringLiteral("Установить…"), PanelChip::Kind::plain, this);
  reset_ = new PanelChip(QStringLiteral("Сбросить"), PanelChip::Kind::plain, this);
  buttons->addWidget(install_);
  buttons->addWidget(reset_);
  buttons->addStretch(1);
  column->addLayout(buttons);

  error_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString(), this);
  column->addWidget(error_);
  installed_ = Panel::captionLabel(QString(), this);
  installed_->setWordWrap(true);
  column->addWidget(installed_);

  connect(install_, &QAbstractButton::clicked, this, &DefaultResolutionSection::requestInstall);
  // The task is dropped because a QCoro coroutine runs on without its task object; the outcome
  // arrives through the model's signals.
  connect(reset_, &QAbstractButton::clicked, this, [this] { (void)model_.reset(*path_); });
  for (auto* field : {width_, height_, rate_}) connect(field, &NumberField::valueEdited, this, [this] { reflectModel(); });
  connect(&model_, &DefaultResolutionModel::errorsChanged, this, &DefaultResolutionSection::reflectModel);
  connect(&model_, &DefaultResolutionModel::busyChanged, this, &DefaultResolutionSection::reflectModel);
  connect(&model_, &DefaultResolutionModel::recordsChanged, this, &DefaultResolutionSection::reflectModel);
  // Sets the first state, and has to come after all the controls exist.
  reflectModel();
}

std::int64_t DefaultResolutionSection::currentRate() const {
  if (!current_) return 60;
  // Rounded to whole hertz: 59.94 becomes 60.
  return std::lround(current_->refreshRate);
}

std::optional<DisplayOverridePlist::Mode> DefaultResolutionSection::draft() const {
  // Without a path the fields were never created, so this check has to come before they are read.
  if (!path_) return std::nullopt;
  const auto width = width_->value(), height = height_->value();
  // Width and height have no fallback. With 1920 and 1080 entered, no rate and a current mode of
  // 59.94 Hz, the draft is 1920×1080 at 60.
  if (!width || !height) return std::nullopt;
  const auto rate = rate_->value();
  return DisplayOverridePlist::Mode{*width, *height, rate ? *rate : currentRate()};
}

void DefaultResolutionSection::requestInstall() {
  // The method is public, so it repeats the button's own conditions; testing path_ first avoids
  // the null button.
  if (!path_ || !install_->isEnabled()) return;
  if (!confirm(confirmTitle, confirmMessage)) return;
  // The draft is read after the confirmation, so what gets installed is what the fields hold at
  // that moment.
  if (const auto mode = draft()) (void)model_.install(*mode, hardwareKey_);
}

void DefaultResolutionSection::reflectModel() {
  const bool busy = model_.busy().contains(*path_);
  const auto installed = model_.installed(*path_);
  const auto mode = draft();
  // With nothing installed, any complete draft differs from the empty value and can be installed;
  // a draft equal to the installed mode cannot.
  install_->setEnabled(mode && mode != installed && !busy);
  // The installed method reads the file again on each call, so a file replaced from outside makes
  // this button and the installed line disappear at the next refresh.
  reset_->setVisible(installed.has_value());
  reset_->setEnabled(!busy);
  const auto error = model_.errors().find(*path_);
  error_->setVisible(error != model_.errors().end());
  if (error != model_.errors().end()) error_->setText(error->second);
  installed_->setVisible(installed.has_value());
  if (installed) {
    installed_->setText(QStringLiteral("Установлено: %1×%2 @ %3 Гц. Подействует после перезагрузки компьютера")
                            .arg(installed->width)
                            .arg(installed->height)
                            .arg(installed->refreshRate));
  }
}

}  // namespace tarnivox
