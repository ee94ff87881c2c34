/*
 * Lays out the integrations page and keeps it in step with the models. The constructor builds the
 * sections from top to bottom, leaving out those whose model is null, then connects the models'
 * change signals to reflectModels and calls it once for the first fill. reflectModels asks
 * IntegrationsContent for fresh links and examples, converts them to entries and hands them to the
 * CopyRowGroup cards, which reuse their rows. The sections must exist before that first call,
 * because it uses the widgets they store in the members.
 */
#include "Screens/MainWindow/Integrations/IntegrationsPage.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Screens/MainWindow/Integrations/CommandLineRows.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"
#include "Screens/MainWindow/Integrations/HTTPInterfaceRows.hpp"
#include "Screens/MainWindow/PageColumn.hpp"
#include "Widgets/RuleToken/RuleToken.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace Content = IntegrationsContent;

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A small secondary heading over its rows.
QWidget* titledGroup(const QString& title, std::initializer_list<QWidget*> rows) {
  // The heading and its rows share one widget, so hiding that widget hides them together.
  // reflectModels relies on this for the brightness links and both example groups.
  auto* group = new QWidget;
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new QLabel(title);
  heading->setFont(Panel::systemFont(11, QFont::DemiBold));
  heading->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(heading);
  for (auto* row : rows) layout->addWidget(row);
  return group;
}

// The shown text is decoded for reading, while the copied text stays percent-encoded so that it
// still works as a link.
std::vector<CopyRowGroup::Entry> linkEntries(const std::vector<IntegrationLink>& links) {
  std::vector<CopyRowGroup::Entry> entries;
  for (const auto& link : links) entries.push_back({link.title, Content::readable(link.link), text(link.link)});
  return entries;
}

// The meaning becomes the row's title. Shown and copied must keep their places: in the HTTP
// examples the first holds the mask and the second the real token.
std::vector<CopyRowGroup::Entry> exampleEntries(const std::vector<IntegrationExample>& examples) {
  std::vector<CopyRowGroup::Entry> entries;
  for (const auto& example : examples) entries.push_back({example.meaning, text(example.shown), text(example.copied)});
  return entries;
}

}  // namespace

// The clock and the run function are kept because rows are created later, in setEntries, and each
// new row is given both. The clock is held by reference and must outlive this widget.
CopyRowGroup::CopyRowGroup(Clock& clock, std::function<void(const QString&)> run, QWidget* parent)
    : QWidget(parent), clock_(clock), run_(std::move(run)), group_(new RowGroup) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group_);
}

// Works in three steps: drop surplus rows from the end, add missing ones, then rewrite the content
// of all. If the first of three presets is deleted, it is the last row that goes, and the other
// two take over the remaining texts. An empty list leaves no rows.
void CopyRowGroup::setEntries(const std::vector<Entry>& entries) {
  while (rows_.size() > entries.size()) {
    // A row's own copy button may have led here.
    retireWidget(rows_.back());
    rows_.pop_back();
  }
  while (rows_.size() < entries.size()) {
    rows_.push_back(new CopyRow(clock_, run_));
    group_->addRow(rows_.back());
  }
  // Rows are matched to entries by position alone, which is sound because the two loops above have
  // made the counts equal.
  for (std::size_t i = 0; i < entries.size(); ++i)
    rows_[i]->setContent(entries[i].title, entries[i].shown, entries[i].copied);
}

// The sources are kept by reference and the models as plain pointers, so all of them must outlive
// the page. The models parameter is moved from here; the body has to read models_ instead.
IntegrationsPage::IntegrationsPage(const MainWindowSources& sources, Models models, Clock& clock, QWidget* parent)
    : QWidget(parent), sources_(sources), models_(std::move(models)), clock_(clock) {
  setAccessibleName(QStringLiteral("Интеграции"));
  auto* content = new QWidget;
  auto* sections = new QVBoxLayout(content);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(0);
  sections->addWidget(shortcutsSection());
  sections->addWidget(linksSection());
  // Without its model a section is not built and its member pointers stay null, so the accessors
  // for its widgets can return null.
  if (models_.commandLine) sections->addWidget(terminalSection(*models_.commandLine));
  if (models_.http) sections->addWidget(programsSection(*models_.http));
  scaffold_ = new PageScaffold(QStringLiteral("Интеграции"),
                               QStringLiteral("Управление экранами из других приложений, скриптов и по ссылке"),
                               nullptr, content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);

  // One handler serves all the signals, since it recomputes everything and needs no word of what
  // changed. Passing the page as context ends the connections when the page is destroyed.
  const auto reflect = [this] { reflectModels(); };
  connect(&sources_.presets, &PresetsModel::presetsChanged, this, reflect);
  connect(&sources_.displayList, &DisplayListModel::displaysChanged, this, reflect);
  if (sources_.hiDPI) connect(sources_.hiDPI, &HiDPIModel::backingDisplaysChanged, this, reflect);
  if (auto* model = models_.commandLine) connect(model, &CommandLineModel::isEnabledChanged, this, reflect);
  if (auto* model = models_.http) {
    connect(model, &HTTPInterfaceModel::isEnabledChanged, this, reflect);
    connect(model, &HTTPInterfaceModel::portChanged, this, reflect);
    // The copied HTTP examples contain the token, so a new token must rebuild them even though the
    // shown text stays the same.
    connect(model, &HTTPInterfaceModel::tokenChanged, this, reflect);
  }
  if (auto* model = models_.notifications)
    connect(model, &DistributedNotificationsModel::isEnabledChanged, this, reflect);
  // Fills the rows for the first time; until now the cards that follow the models are empty and
  // nothing has set which groups are visible.
  reflectModels();
}

// Builds the action tokens, the two shortcut buttons and the caption that replaces them. Nothing
// here follows a model: the choice between buttons and caption is made once, while the page is
// being built.
QWidget* IntegrationsPage::shortcutsSection() {
  auto* tokens = new QWidget;
  auto* flow = new FlowLayout(6, tokens);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& action : Content::shortcutActions())
    flow->addWidget(new RuleToken(std::nullopt, action.symbol, std::nullopt, action.title));

  auto* buttons = new QWidget;
  auto* row = new FlowLayout(8, buttons);  // the two buttons wrap in a narrow window
  row->setContentsMargins(0, 0, 0, 0);
  createShortcut_ = new QPushButton(QStringLiteral("Создать быструю команду"));
  createShortcut_->setIcon(Symbols::icon("plus", 12, Panel::onAmber()));
  createShortcut_->setDefault(true);
  // This is a copy of the button's palette, so the new colours take effect only with setPalette
  // below.
  auto palette = createShortcut_->palette();
  palette.setColor(QPalette::Button, Panel::accent());
  palette.setColor(QPalette::ButtonText, Panel::onAmber());
  createShortcut_->setPalette(palette);
  connect(createShortcut_, &QPushButton::clicked, this, [this] {
    if (models_.urlOpener) models_.urlOpener->open(std::string(Content::createShortcutLink));
  });
  openShortcuts_ = new QPushButton(QStringLiteral("Открыть программу быстрых команд"));
  connect(openShortcuts_, &QPushButton::clicked, this, [this] {
    if (models_.urlOpener) models_.urlOpener->open(std::string(Content::shortcutsLink));
  });
  row->addWidget(createShortcut_);
  row->addWidget(openShortcuts_);
  auto* hint = Panel::captionLabel(QStringLiteral("В редакторе введите Tarnivox в поиске действий справа."));
  // Without a program for the links the buttons would do nothing: they give way to the reason.
  shortcutsUnavailable_ = Panel::captionLabel(QString::fromUtf8(Content::shortcutsUnavailable.data(),
                                                                qsizetype(Content::shortcutsUnavailable.size())));
  auto* address = Panel::captionLabel(
      QStringLiteral("Адрес на шине: io.tarnivox.Tarnivox, интерфейс io.tarnivox.Tarnivox.Intents."));
  auto* body = pageColumn({tokens, buttons, hint, shortcutsUnavailable_, address}, 12);
  // Asking about one link is enough, because both buttons use the same scheme. A missing opener
  // counts as not handled and brings up the caption.
  const bool handled = models_.urlOpener && models_.urlOpener->canOpen(std::string(Content::createShortcutLink));
  // A widget without a parent opens as its own window when made visible, so the visibility is set
  // only after the widgets have been handed to pageColumn.
  buttons->setVisible(handled);
  hint->setVisible(handled);
  shortcutsUnavailable_->setVisible(!handled);
  return new PageSection({QStringLiteral("Действия"), QStringLiteral("Проще всего"),
                          QStringLiteral("Действия Tarnivox открыты другим программам на шине сеанса D-Bus: запускайте их "
                                         "из скриптов, панели задач или по нажатию клавиш. Действия умеют всё:"),
                          "square.2.layers.3d", TilePalette::tileIndigo()},
                         body);
}

// Builds three groups of links whose rows can be run as well as copied. The preset and brightness
// cards stay empty until reflectModels fills them.
QWidget* IntegrationsPage::linksSection() {
  const auto run = [this](const QString& link) {
    // runLink is optional; when it is empty, running a row does nothing.
    if (models_.runLink) models_.runLink(link.toStdString());
  };
  presetLinks_ = new CopyRowGroup(clock_, run);
  noPresets_ = Panel::captionLabel(QStringLiteral("Сохраните пресет — здесь появится его ссылка"));
  brightnessLinks_ = new CopyRowGroup(clock_, run);
  openLinks_ = new CopyRowGroup(clock_, run);
  // Filled here and not in reflectModels, because these links do not depend on presets or
  // displays.
  openLinks_->setEntries(linkEntries(Content::openLinks()));
  brightnessGroup_ = titledGroup(QStringLiteral("Задать яркость"), {brightnessLinks_});
  // The preset group holds both the card and the hint about saving a preset; reflectModels shows
  // exactly one of them, so the heading never stands over nothing.
  auto* body = pageColumn({titledGroup(QStringLiteral("Применить пресет"), {presetLinks_, noPresets_}), brightnessGroup_,
                       titledGroup(QStringLiteral("Открыть окно"), {openLinks_})},
                      14);
  return new PageSection(
      {QStringLiteral("Ссылки"), QStringLiteral("Действие в одно нажатие"),
       QStringLiteral("Вставьте ссылку в программу запуска, на панель кнопок, в закладку браузера или заметку. Открыть её может "
                      "любое приложение или сайт, и она сработает без вопросов, поэтому ссылки умеют только безопасное: "
                      "применить пресет, задать яркость и открыть окно."),
       "link", TilePalette::tileTeal()},
      body);
}

// The examples get no run function, so they are for copying only. Their group is a separate widget
// from the rows above, which lets reflectModels hide the examples while the tool is off.
QWidget* IntegrationsPage::terminalSection(CommandLineModel& model) {
  auto* group = new RowGroup;
  commandLineRows_ = new CommandLineRows(model, clock_, *group);
  commandLineExamples_ = new CopyRowGroup(clock_, nullptr);
  commandLineExamplesGroup_ = titledGroup(QStringLiteral("Примеры"), {commandLineExamples_});
  return new PageSection({QStringLiteral("Командная строка"), QStringLiteral("Для скриптов"),
                          QStringLiteral("Команда tvx в терминале делает всё то же, что действия выше: удобно в "
                                         "скриптах и для опытных."),
                          "terminal", TilePalette::tileGray()},
                         pageColumn({group, commandLineExamplesGroup_}, 14));
}

QWidget* IntegrationsPage::programsSection(HTTPInterfaceModel& model) {
  auto* group = new RowGroup;
  // The HTTP rows add themselves to the group in their constructor, so the notifications row added
  // below comes after them. The group owns the object as its QObject parent, and the page must not
  // delete it.
  httpRows_ = new HTTPInterfaceRows(model, clock_, *group);
  // The notifications switch lives in this section, so it exists only when both the HTTP model and
  // the notifications model are given.
  if (auto* notifications = models_.notifications) {
    notificationsSwitch_ = new RowSwitch(QStringLiteral("Уведомления для других приложений"),
                                         [notifications](bool on) { notifications->setEnabled(on); });
    auto* row = new SettingRow(QStringLiteral("Уведомления для других приложений"), QString(), std::nullopt, {},
                               notificationsSwitch_);
    notificationsCaption_ = row->caption();
    // Set explicitly so that the code tags in the caption are treated as markup without relying on
    // Qt to detect it.
    notificationsCaption_->setTextFormat(Qt::RichText);
    notificationsCaption_->setText(Content::notificationsCaption());
    group->addRow(row);
  }
  httpExamples_ = new CopyRowGroup(clock_, nullptr);
  httpExamplesGroup_ = titledGroup(QStringLiteral("Примеры"), {httpExamples_});
  return new PageSection({QStringLiteral("HTTP и уведомления"), QStringLiteral("Для своих программ"),
                          QStringLiteral("Запрос на http://127.0.0.1 умеет то же, что ссылки, и ещё отдаёт список "
                                         "экранов. Без токена запрос не выполнится, поэтому сайт в браузере не сможет "
                                         "управлять экранами."),
                          "network", TilePalette::tileBlue()},
                         pageColumn({group, httpExamplesGroup_}, 14));
}

// Recomputes all entries from the current models, whichever signal arrived. Calling it again with
// nothing changed just writes the same texts, so extra calls do no harm.
void IntegrationsPage::reflectModels() {
  const auto presets = Content::presetLinks(sources_);
  presetLinks_->setEntries(linkEntries(presets));
  // The card and the hint are set from the same list with opposite conditions, so one of them
  // gives way to the other.
  presetLinks_->setVisible(!presets.empty());
  noPresets_->setVisible(presets.empty());
  const auto brightness = Content::brightnessLinks(sources_);
  brightnessLinks_->setEntries(linkEntries(brightness));
  // With no brightness links the heading goes too, since this group has no hint to show in their
  // place.
  brightnessGroup_->setVisible(!brightness.empty());
  // The same pointer decided in the constructor whether the section was built, so a model here
  // means that its example widgets exist.
  if (auto* model = models_.commandLine) {
    commandLineExamples_->setEntries(exampleEntries(Content::commandLineExamples(sources_)));
    commandLineExamplesGroup_->setVisible(model->isEnabled());
  }
  if (auto* model = models_.http) {
    // The entries are refreshed even while the interface is off, so the examples already carry the
    // current port and token when it is turned on.
    httpExamples_->setEntries(exampleEntries(Content::httpExamples(sources_, model->port(), model->token())));
    httpExamplesGroup_->setVisible(model->isEnabled());
  }
  // The model alone is not enough: with notifications but no HTTP model the section was never
  // built and the switch is null.
  if (auto* model = models_.notifications; model && notificationsSwitch_)
    notificationsSwitch_->setOn(model->isEnabled());
}

}  // namespace tarnivox
