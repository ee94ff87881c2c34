/*
 * Connects a profile menu to the model for one display at a time. A pick becomes a file URL, or
 * nothing for the default entry, and goes to the model; the model's signals lead back to
 * reflectModel, which refills the menu. The constructor shows only what the model already holds,
 * and a fresh read from the system comes with showEvent or setDisplay.
 */
#include "Features/ColorProfile/ColorProfilePicker.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/HDRProfileRows.hpp"
#include "Features/ColorProfile/ProfileMenu.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

ColorProfilePicker::ColorProfilePicker(DisplayID display, ColorProfileModel& model, HDRProfileModel* hdrModel,
                                       QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  row_ = new ProfileMenu(QStringLiteral("Цветовой профиль"));
  connect(row_, &ProfileMenu::picked, this, [this](const QString& key) {
    std::optional<FileURL> profile;
    if (key != QLatin1String(defaultKey)) {
      profile = FileURL::parse(key.toStdString());
      // A key that does not parse must not go on, since an empty profile would mean the display's
      // default.
      if (!profile) return;
    }
    model_.set(profile, display_);
    reflectModel();  // an unchanged answer still puts back the selection the system holds
  });

  auto* caption = Panel::captionLabel(
      QStringLiteral("Как цвета файлов переводятся в цвета этого экрана. Действует и после выхода из приложения"));

  failure_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"),
                               QStringLiteral("Система не дала сменить профиль, попробуйте ещё раз"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(row_);
  column->addWidget(caption);
  column->addWidget(failure_);
  // The HDR rows are optional, so later uses of hdrRows_ check it first.
  if (hdrModel) {
    hdrRows_ = new HDRProfileRows(display_, model_.profiles(), *hdrModel, this);
    column->addWidget(hdrRows_);
  }

  connect(&model_, &ColorProfileModel::profilesChanged, this, &ColorProfilePicker::reflectModel);
  connect(&model_, &ColorProfileModel::customChanged, this, &ColorProfilePicker::reflectModel);
  connect(&model_, &ColorProfileModel::failedChanged, this, &ColorProfilePicker::reflectModel);
  reflectModel();
}

void ColorProfilePicker::setDisplay(DisplayID display) {
  if (display == display_) return;
  display_ = display;
  if (hdrRows_) hdrRows_->setDisplay(display);
  model_.refresh(display_);
  // The refresh signals only differences in what the model holds, and a new display may bring
  // none, so the menu is redrawn directly.
  reflectModel();
}

void ColorProfilePicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The profile may have been changed elsewhere while the picker was hidden, so each showing reads
  // it again.
  model_.refresh(display_);
}

void ColorProfilePicker::reflectModel() {
  const auto current = model_.custom(display_);
  // The default entry is passed apart from the installed profiles, and its key is the selection
  // when the display has no custom profile.
  row_->setItems({{QStringLiteral("По умолчанию"), QString::fromLatin1(defaultKey)}}, model_.profiles(),
                 current ? ProfileMenu::key(*current) : QString::fromLatin1(defaultKey));
  failure_->setVisible(model_.failed());
  if (hdrRows_) hdrRows_->setProfiles(model_.profiles());
}

}  // namespace tarnivox
