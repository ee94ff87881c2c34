/*
 * Offers export and import of the settings file and passes the chosen path to the transfer model.
 * Each click runs the chooser first, and the model is called when it returns a path. The row keeps
 * a reference to the model, which must outlive it.
 */
#include "Screens/MainWindow/General/SettingsFileRow.hpp"

#include <QFileDialog>
#include <QHBoxLayout>

#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace {

PanelChip* chip(const QString& text, const QString& symbol, const QString& tooltip) {
  auto* button = new PanelChip(text);
  button->setSymbol(symbol);
  button->setToolTip(tooltip);
  return button;
}

// The order matters: the constructor tells the chips apart by position, export first and import
// second.
QWidget* buttons() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(SettingsFileRow::spacing);
  layout->addWidget(chip(QStringLiteral("Экспорт…"), QStringLiteral("square.and.arrow.up"),
                         QStringLiteral("Экспорт настроек…")),
                    0, Qt::AlignVCenter);
  layout->addWidget(chip(QStringLiteral("Импорт…"), QStringLiteral("square.and.arrow.down"), QStringLiteral("Импорт…")),
                    0, Qt::AlignVCenter);
  return row;
}

}  // namespace

SettingsFileRow::SettingsFileRow(SettingsTransferModel& model, QWidget* parent)
    : SettingRow(QStringLiteral("Файл настроек"), QStringLiteral("Для другого компьютера или на всякий случай"),
                 "arrow.up.arrow.down", TilePalette::tileTeal(), buttons(), parent),
      model_(model) {
  // The base constructor has already received the widget from buttons(), so the chips can be found
  // here. They come in the order they were added to the layout; swapping them there would swap the
  // two actions.
  const auto chips = findChildren<PanelChip*>();
  export_ = chips.at(0);
  import_ = chips.at(1);
  setToolTip(QStringLiteral(
      "Пресеты, правила, горячие клавиши и настройки экранов в одном файле: для другого компьютера или на всякий случай."));
  connect(export_, &QAbstractButton::clicked, this, [this] { exportSettings(); });
  connect(import_, &QAbstractButton::clicked, this, [this] { importSettings(); });
}

// The default chooser. Qt reports a cancelled panel as an empty path, which becomes nullopt here
// so that callers have one test for "no file".
std::optional<QString> SettingsFileRow::fileDialog(Purpose purpose, QWidget* parent) {
  const QString filter = QStringLiteral("JSON (*.json)");
  const QString path =
      purpose == Purpose::save
          ? QFileDialog::getSaveFileName(
                parent, QString(),
                QString::fromUtf8(SettingsTransferModel::suggestedName.data(),
                                  qsizetype(SettingsTransferModel::suggestedName.size())),
                filter)
          : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void SettingsFileRow::exportSettings() {
  // An empty chooser counts as a cancelled panel, since calling an empty std::function would
  // throw. It is looked up at each click, so one replaced after construction takes effect. The
  // top-level window is passed as the panel's parent.
  if (const auto path = chooser ? chooser(Purpose::save, window()) : std::nullopt) model_.exportTo(*path);
}

void SettingsFileRow::importSettings() {
  // Same path as the export, but Purpose::open makes the default chooser ask for an existing file
  // and propose no name.
  if (const auto path = chooser ? chooser(Purpose::open, window()) : std::nullopt) model_.importFrom(*path);
}

}  // namespace tarnivox
