/*
 * Shows a display's picture in a window through two chips: one opens or closes it, the other pops
 * up a menu of targets, source lists and capture settings. Showing, closing and listing go through
 * run(), which awaits the action and then sets or clears the problem popover from the model's
 * state. Whether something is shown is asked of PictureInPictureModel, not remembered here. The
 * picker and the problem each pair a popover with a state field and an identity pointer, which
 * tells a popover closed by the user from one replaced by code. Coroutines may outlast the button,
 * so they check their pointers.
 */
#include "Features/PictureInPicture/PictureInPictureButton.hpp"

#include <algorithm>
#include <set>
#include <string>

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Entities/Common/FileNameOrder.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr int kRowSpacing = 4;
constexpr int kMargin = 12;
constexpr int kProblemWidth = 240;

QString text(const std::string& value) { return QString::fromStdString(value); }

// One row of a picker: the whole width, its content at the leading edge.
PanelChip* pickerRow(const QString& title, const char* symbol, bool shown) {
  auto* row = new PanelChip(title, shown ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  row->setSymbol(QString::fromLatin1(symbol));
  row->setCheckable(true);
  row->setChecked(shown);
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return row;
}

// The picker's list: a column of rows with margins, scrolling beyond 360 points.
QWidget* pickerList(const std::vector<QWidget*>& rows) {
  // The widgets start without a parent. addWidget() gives each row to content, setWidget() gives
  // content to the scroll area, and the popover's layout adopts that, so deleting the popover
  // frees them all.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(kRowSpacing);
  for (auto* row : rows) column->addWidget(row);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int width = static_cast<int>(PictureInPictureButton::pickerWidth);
  // The width is fixed before the height is measured. A hint of 500 is then cut to 360 and the
  // list scrolls, while a hint of 120 is used as it is.
  content->setFixedWidth(width);
  const int height = std::min(content->sizeHint().height(), static_cast<int>(PictureInPictureButton::pickerMaxHeight));
  scroll->setFixedSize(width, height);
  return scroll;
}

// Serves an empty list of windows and an empty list of applications alike.
QWidget* emptyPicker() {
  auto* label = new QLabel(QStringLiteral("На этом экране нет окон"));
  label->setFont(Panel::systemFont(12));
  label->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  return label;
}

}  // namespace

PictureInPictureButton::PictureInPictureButton(DisplayID display, PictureInPictureModel* model, URLOpener* opener,
                                               QWidget* parent)
    : QWidget(parent), display_(display), model_(model), opener_(opener) {
  // Without a model the button hides and stops before any chip exists; reflectModel() returns
  // early in that case and does not touch them.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  main_ = new PanelChip(QString());
  main_->setCheckable(true);
  more_ = new PanelChip(QString());
  more_->setSymbol(QStringLiteral("chevron.down"));
  more_->setToolTip(QStringLiteral("Ещё: окно и показ на другом экране"));
  more_->setAccessibleName(more_->toolTip());
  more_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(main_);
  row->addWidget(more_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  connect(main_, &PanelChip::clicked, this, [this] {
    reflectModel();  // the click toggled the chip; the model decides
    // The model, not the chip's checked state, decides between closing and showing. A null target
    // asks for the window, as opposed to full screen on another display.
    run([model = model_, display = display_]() -> QCoro::Task<void> {
      if (!model) co_return;
      if (model->isShown(display))
        model->close(display);
      else
        co_await model->show(display, std::nullopt);
    });
  });
  connect(more_, &PanelChip::clicked, this, [this] {
    auto* menu = buildMenu();
    menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
  });
  connect(model_, &PictureInPictureModel::shownChanged, this, &PictureInPictureButton::reflectModel);
  reflectModel();
}

// The popovers must go while the members still exist. Left to the QWidget destructor, they would
// be deleted after picker_ is gone, and their destroyed handlers would still write to it.
PictureInPictureButton::~PictureInPictureButton() {
  dismiss(pickerPopover_, pickerIdentity_);
  dismiss(problemPopover_, problemIdentity_);
  delete menu_;
}

void PictureInPictureButton::reflectModel() {
  if (!model_) return;
  const bool shown = model_->isShown(display_);
  const QString title = shown ? QStringLiteral("Скрыть окно") : QStringLiteral("Показать в окне");
  main_->setSymbol(shown ? QStringLiteral("pip.exit") : QStringLiteral("pip.enter"));
  main_->setKind(shown ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  main_->setChecked(shown);
  main_->setToolTip(title);
  main_->setAccessibleName(title);
}

// A rate of 60 gives "60 к/с"; no value means the display's own rate.
QString PictureInPictureButton::frameRateTitle(std::optional<int> rate) {
  return rate ? QStringLiteral("%1 к/с").arg(*rate) : QStringLiteral("Как у экрана");
}

// Built anew for each opening, so the targets and check marks match the model at that moment. The
// previous menu is deleted first, which does nothing on the first call.
QMenu* PictureInPictureButton::buildMenu() {
  delete menu_;
  menu_ = new QMenu(this);
  if (!model_) return menu_;
  auto* menu = menu_.data();
  const auto targets = model_->fullScreenTargets(display_);

  const QColor ink = Panel::primary(palette());
  menu->addAction(Symbols::icon("pip.enter", 13, ink), QStringLiteral("Показать в окне"), this, [this] {
    run([model = model_, display = display_]() -> QCoro::Task<void> {
      if (model) co_await model->show(display, std::nullopt);
    });
  });
  menu->addAction(Symbols::icon("macwindow", 13, ink), QStringLiteral("Окно с этого экрана…"), this, [this] {
    run([self = QPointer(this), model = model_, display = display_]() -> QCoro::Task<void> {
      if (!model) co_return;
      auto list = co_await model->windows(display);
      // The button may have been deleted during the wait. If it still exists, a missing list
      // becomes no picker, and runAction() then shows the model's error if there is one.
      if (!self) co_return;
      self->setPicker(list ? std::optional<SourceList>(std::move(*list)) : std::nullopt);
    });
  });
  menu->addAction(Symbols::icon("macwindow.on.rectangle", 13, ink), QStringLiteral("Окна приложения…"), this, [this] {
    run([self = QPointer(this), model = model_, display = display_]() -> QCoro::Task<void> {
      if (!model) co_return;
      auto list = co_await model->apps(display);
      if (!self) co_return;
      self->setPicker(list ? std::optional<SourceList>(std::move(*list)) : std::nullopt);
    });
  });
  if (!targets.empty()) {
    menu->addSection(QStringLiteral("Показать на весь экран на…"));
    for (const auto& target : targets) {
      // The id is captured by value because targets is a local, gone before the user picks an
      // entry.
      menu->addAction(literalTitle(target.name), this, [this, id = target.id] {
        run([model = model_, display = display_, id]() -> QCoro::Task<void> {
          if (model) co_await model->show(display, id);
        });
      });
    }
  }
  menu->addSection(QStringLiteral("Захват"));
  auto* rates = menu->addMenu(QStringLiteral("Частота кадров"));
  auto* exclusive = new QActionGroup(rates);
  for (const auto& rate : frameRates) {
    auto* action = rates->addAction(frameRateTitle(rate));
    action->setCheckable(true);
    action->setChecked(model_->frameRate() == rate);
    exclusive->addAction(action);
    // triggered fires for the chosen action only. With toggled, the action that the group unchecks
    // would fire too and send its own rate to the model.
    connect(action, &QAction::triggered, this, [this, rate] {
      if (model_) model_->setFrameRate(rate);
    });
  }
  auto* cursor = menu->addAction(QStringLiteral("Показывать курсор"));
  cursor->setCheckable(true);
  cursor->setChecked(model_->showsCursor());
  // Connected after setChecked(), so setting the first mark is not sent back to the model as a
  // change.
  connect(cursor, &QAction::toggled, this, [this](bool on) {
    if (model_) model_->setShowsCursor(on);
  });

  return menu;
}

// A QCoro task starts at once and keeps running when its handle is dropped, so the caller returns
// without waiting for the result.
void PictureInPictureButton::run(std::function<QCoro::Task<void>()> action) {
  (void)runAction(QPointer(this), std::move(action));
}

// Both parameters are taken by value and so live in the coroutine frame. A lambda coroutine reads
// its captures from the closure object, so action has to stay alive until the awaited task ends.
QCoro::Task<void> PictureInPictureButton::runAction(QPointer<PictureInPictureButton> self,
                                                    std::function<QCoro::Task<void>()> action) {
  co_await action();
  if (!self) co_return;
  const auto* model = self->model_.data();
  // Runs after a success too, which takes down the popover of an earlier failure. The signal
  // follows, so its listeners find the problem state already updated.
  self->setShowsProblem(model && (model->needsPermission() || model->lastError().has_value()));
  emit self->actionFinished();
}

// Takes both fields by reference and clears them for the caller. The delete emits destroyed at
// once, and the handler then finds a null identity and returns. With no popover open nothing
// happens.
void PictureInPictureButton::dismiss(QPointer<QFrame>& popover, const QObject*& identity) {
  identity = nullptr;  // gone by our hand: its destruction changes no state
  delete popover.data();
  popover = nullptr;
}

QFrame* PictureInPictureButton::makePopover() {
  auto* popover = new QFrame(this, Qt::Popup);
  presentAsPopover(*popover, accessibleName());
  popover->setFrameShape(QFrame::StyledPanel);
  // Closing would otherwise only hide the popover: destroyed would not fire, and picker_ or
  // showsProblem_ would stay set.
  popover->setAttribute(Qt::WA_DeleteOnClose);
  return popover;
}

// Call it once the content is in the layout, since adjustSize() measures that. The popover goes
// below the button's left edge. While the button is not visible the popover exists with its state
// but is not shown.
void PictureInPictureButton::placePopover(QFrame* popover) {
  popover->adjustSize();
  popover->move(mapToGlobal(QPoint(0, height())));
  if (isVisible()) popover->show();
}

// Replaces the open picker, or just closes it when given no list. The old popover is dismissed
// before the new list is stored, so its destruction cannot clear that list.
void PictureInPictureButton::setPicker(std::optional<SourceList> list) {
  dismiss(pickerPopover_, pickerIdentity_);
  picker_ = std::move(list);
  if (!picker_) return;
  pickerPopover_ = makePopover();
  pickerIdentity_ = pickerPopover_;
  auto* layout = new QVBoxLayout(pickerPopover_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pickerContent());
  // Dismissing the popover clears the picker.
  connect(pickerPopover_, &QObject::destroyed, this, [this](QObject* popover) {
    // Qt clears a QPointer before it emits destroyed, so pickerPopover_ can no longer identify the
    // object here; the raw pointer can, and it is only compared, not dereferenced.
    if (popover != pickerIdentity_) return;
    pickerIdentity_ = nullptr;
    picker_.reset();
  });
  placePopover(pickerPopover_);
}

// Needs picker_ to be set, because it is dereferenced without a check; setPicker() returns before
// this call when it is not.
QWidget* PictureInPictureButton::pickerContent() {
  std::vector<QWidget*> rows;
  if (const auto* windows = std::get_if<std::vector<CaptureWindow>>(&*picker_)) {
    if (windows->empty()) return emptyPicker();
    // Captions by application name in file-name order; windows under each in the list's order.
    std::vector<std::string> apps;
    // Collects each application name once, in order of first appearance: windows of B, A, B give
    // B, A, which the sort turns into A, B. Both windows of B then fall under a single caption.
    for (const auto& window : *windows)
      if (std::find(apps.begin(), apps.end(), window.app) == apps.end()) apps.push_back(window.app);
    const FileNameOrder order;
    std::stable_sort(apps.begin(), apps.end(), [&](const std::string& a, const std::string& b) { return order(a, b); });
    for (const auto& app : apps) {
      auto* caption = Panel::captionLabel(text(app));
      caption->setContentsMargins(0, 4, 0, 0);
      rows.push_back(caption);
      for (const auto& window : *windows) {
        if (window.app != app) continue;
        const bool shown = model_ && model_->isShown(window);
        auto* row = pickerRow(text(window.title), shown ? "pip.exit" : "macwindow", shown);
        row->setToolTip(text(window.title));
        // The window is copied into the lambda, because pickWindow() clears picker_ before it uses
        // its argument; a reference into the list would dangle.
        connect(row, &PanelChip::clicked, this, [this, window] { pickWindow(window); });
        rows.push_back(row);
      }
    }
  } else {
    const auto& apps = std::get<std::vector<CaptureApp>>(*picker_);
    if (apps.empty()) return emptyPicker();
    for (const auto& app : apps) {
      const bool shown = model_ && model_->isShown(app);
      auto* row = pickerRow(text(app.name), shown ? "pip.exit" : "macwindow.on.rectangle", shown);
      connect(row, &PanelChip::clicked, this, [this, app] { pickApp(app); });
      rows.push_back(row);
    }
  }
  return pickerList(rows);
}

// Closes the list first and then toggles through run(), so a failure opens the problem popover
// with no picker still up.
void PictureInPictureButton::pickWindow(const CaptureWindow& window) {
  setPicker(std::nullopt);
  run([model = model_, window]() -> QCoro::Task<void> {
    if (model) co_await model->toggle(window);
  });
}

void PictureInPictureButton::pickApp(const CaptureApp& app) {
  setPicker(std::nullopt);
  run([model = model_, app]() -> QCoro::Task<void> {
    if (model) co_await model->toggle(app);
  });
}

// Always removes the old popover first, so a second failure in a row gets a new one with the
// current message.
void PictureInPictureButton::setShowsProblem(bool shows) {
  dismiss(problemPopover_, problemIdentity_);
  showsProblem_ = shows;
  if (!shows || !model_) return;
  problemPopover_ = makePopover();
  problemIdentity_ = problemPopover_;
  auto* column = new QVBoxLayout(problemPopover_);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(8);
  QString message;
  // A missing permission takes precedence over the last error when both are present.
  if (model_->needsPermission())
    message = QStringLiteral("Разрешите «Запись экрана» и перезапустите приложение");
  else if (model_->lastError())
    message = text(*model_->lastError());
  auto* label = new QLabel(message);
  label->setWordWrap(true);
  label->setFont(Panel::systemFont(12));
  // A wrapping label needs a set width before its height can be worked out, and adjustSize() in
  // placePopover() depends on that height.
  label->setFixedWidth(kProblemWidth);
  column->addWidget(label);
  if (model_->needsPermission()) {
    auto* open = new QPushButton(QStringLiteral("Открыть настройки"));
    connect(open, &QPushButton::clicked, this, [this] {
      if (opener_) opener_->open(screenRecordingSettings);
    });
    column->addWidget(open, 0, Qt::AlignLeading);
    open->hide();  // No settings page of this desktop grants screen recording: nothing to open.
  }
  connect(problemPopover_, &QObject::destroyed, this, [this](QObject* popover) {
    // Only a popover closed by the user gets past this check; one removed by dismiss() must not
    // reset the flag that setShowsProblem() is setting.
    if (popover != problemIdentity_) return;
    problemIdentity_ = nullptr;
    showsProblem_ = false;
  });
  placePopover(problemPopover_);
}

}  // namespace tarnivox
