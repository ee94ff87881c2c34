/*
 * Shows the ways of hiding the notch as a row of tiles and passes a click on to the notch model.
 * The row is rebuilt from a fresh offer whenever the groups change, the black menu bar switch
 * changes or the caller hands in a display. A click changes no tile here: it calls choose, and the
 * models' signals bring the new selection back through reflectModel.
 */
#include "Features/SwitchMode/NotchHidingPicker.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchTile.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

// Connects to both models and then fills the row once by hand, since the signals report later
// changes only.
NotchHidingPicker::NotchHidingPicker(Display display, bool hasNotch, DisplayModesModel& modes,
                                     NotchHidingModel& model, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), hasNotch_(hasNotch), modes_(modes), model_(model) {
  row_ = new QWidget;
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(spacing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TuneGroup(QStringLiteral("Скрыть вырез"), QStringLiteral("menubar.rectangle"), Panel::purple(),
                                  row_));
  connect(&modes_, &DisplayModesModel::groupsChanged, this, &NotchHidingPicker::reflectModel);
  connect(&model_, &NotchHidingModel::coversMenuBarChanged, this, &NotchHidingPicker::reflectModel);
  reflectModel();
}

void NotchHidingPicker::setDisplay(Display display, bool hasNotch) {
  display_ = std::move(display);
  hasNotch_ = hasNotch;
  reflectModel();
}

// The size in brackets is added to the resolution text alone, and only when the offer has a pair;
// the other two texts ignore it.
QString NotchHidingPicker::help(NotchChoice choice, const std::optional<std::string>& shortSize) {
  switch (choice) {
    case NotchChoice::off:
      return QStringLiteral("Вырез прячется в чёрной полосе: верхней панели или над уменьшенным экраном");
    case NotchChoice::menuBar:
      return QStringLiteral("Верхняя панель чёрная, вырез сливается с ней, место не теряется. Текст меню должен быть "
                            "светлым: тёмное оформление или тёмные обои");
    case NotchChoice::resolution: {
      QString text =
          QStringLiteral("Полоса с вырезом станет чёрной, верхняя панель опустится под неё. Места чуть меньше");
      if (shortSize) text += QStringLiteral(" (") + QString::fromStdString(*shortSize) + QStringLiteral(")");
      return text;
    }
  }
  return {};
}

// Can run inside a tile's own click: choose flips the switch, the switch's signal lands here, and
// the clicked tile is among those being replaced.
void NotchHidingPicker::reflectModel() {
  const auto offer = model_.offer(display_, modes_.groups(display_.id()), hasNotch_);
  // Built afresh; the old tiles may be in the middle of a click, so they go later.
  for (auto* tile : tiles_) {
    // Taken out of the layout and hidden at once, because deleteLater leaves the old tile alive
    // until the event loop runs and it would otherwise sit beside the new ones.
    rowLayout_->removeWidget(tile);
    tile->hide();
    tile->deleteLater();
  }
  tiles_.clear();
  hiding_.offer(offer.has_value());
  if (!offer) return;
  struct Entry {
    NotchChoice choice;
    QString title;
  };
  std::vector<Entry> entries{{NotchChoice::off, QStringLiteral("Нет")},
                             {NotchChoice::menuBar, QStringLiteral("Чёрная верхняя панель")}};
  // Without a notch pair there is no mode to switch to, so the row has two tiles instead of three.
  if (offer->offersResolution()) entries.push_back({NotchChoice::resolution, QStringLiteral("Уменьшить экран")});
  for (const auto& entry : entries) {
    auto* tile = new NotchTile(entry.choice, entry.title, entry.choice == offer->current);
    tile->setToolTip(help(entry.choice, offer->shortSize()));
    // The choice is copied because entry ends with the loop, while display_ is read at click time
    // and so is the latest one handed in.
    connect(tile, &QAbstractButton::clicked, this,
            [this, choice = entry.choice] { model_.choose(choice, display_, modes_); });
    tiles_.push_back(tile);
    rowLayout_->addWidget(tile);
  }
}

}  // namespace tarnivox
