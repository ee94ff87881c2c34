/*
 * Two profile menus, one for HDR and one for SDR, serve as a view of the HDR profile model. A pick
 * travels from a menu as a key, is turned into a choice and handed to the model, and the menus are
 * then rebuilt from what the model holds. Model signals, another display and a new profile list
 * end in the same rebuild, so the menus never keep a state of their own.
 */
#include "Features/ColorProfile/HDRProfileRows.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/ColorProfile/ProfileMenu.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// "No choice" and "a choice without a URL" differ: the first leaves the display's profile alone,
// the second asks for the default one, so each needs its own key.
QString keyOf(const std::optional<ProfileChoice>& choice) {
  if (!choice) return QString::fromLatin1(HDRProfileRows::unchangedKey);
  if (!choice->url()) return QString::fromLatin1(HDRProfileRows::factoryKey);
  return ProfileMenu::key(*choice->url());
}

}  // namespace

HDRProfileRows::HDRProfileRows(DisplayID display, std::vector<ColorProfile> profiles, HDRProfileModel& model,
                               QWidget* parent)
    : QWidget(parent), display_(display), profiles_(std::move(profiles)), model_(model) {
  hdr_ = new ProfileMenu(QStringLiteral("Профиль в HDR"));
  sdr_ = new ProfileMenu(QStringLiteral("Профиль в SDR"));
  connect(hdr_, &ProfileMenu::picked, this, [this](const QString& key) { pick(true, key); });
  connect(sdr_, &ProfileMenu::picked, this, [this](const QString& key) { pick(false, key); });

  auto* caption = Panel::captionLabel(QStringLiteral("Сменится сам, когда экран войдёт в HDR или выйдет из него"));
  caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ProfileMenu::spacing);
  column->addWidget(hdr_);
  column->addWidget(sdr_);
  column->addWidget(caption);

  connect(&model_, &HDRProfileModel::profilesChanged, this, &HDRProfileRows::reflectModel);
  connect(&model_, &HDRProfileModel::supportedChanged, this, &HDRProfileRows::reflectModel);
  reflectModel();
}

void HDRProfileRows::setDisplay(DisplayID display) {
  display_ = display;
  reflectModel();
}

void HDRProfileRows::setProfiles(std::vector<ColorProfile> profiles) {
  profiles_ = std::move(profiles);
  reflectModel();
}

void HDRProfileRows::reflectModel() {
  hiding_.offer(model_.isSupported(display_));
  const std::vector<ProfileMenu::Item> fixed{{QStringLiteral("Не менять"), QString::fromLatin1(unchangedKey)},
                                             {QStringLiteral("По умолчанию"), QString::fromLatin1(factoryKey)}};
  // A chosen profile that is missing from profiles_ matches no item, and the menu then shows no
  // selection.
  hdr_->setItems(fixed, profiles_, keyOf(model_.profile(true, display_)));
  sdr_->setItems(fixed, profiles_, keyOf(model_.profile(false, display_)));
}

void HDRProfileRows::pick(bool isHDR, const QString& key) {
  std::optional<ProfileChoice> choice;
  if (key == QLatin1String(factoryKey)) {
    choice = ProfileChoice::factory();
  } else if (key != QLatin1String(unchangedKey)) {
    // Any other key is URL text made by ProfileMenu::key; text that does not parse back leaves the
    // model untouched.
    const auto url = FileURL::parse(key.toStdString());
    if (!url) return;
    choice = ProfileChoice::custom(*url);
  }
  model_.set(choice, isHDR, display_);
  reflectModel();  // a display the model does not know keeps its old selection
}

}  // namespace tarnivox
