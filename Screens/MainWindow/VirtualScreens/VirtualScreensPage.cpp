/*
 * Assembles the virtual screens page from top to bottom: the user's list, two illustrated cards, a
 * grid of uses with a link row, all inside one scaffold. The constructor does the whole job,
 * looking the models up in the environment and handing them to the section and its buttons, while
 * explainer and use build the repeated pieces. The cards, scenes and use items are also recorded
 * in vectors, in the order they are built. The only action wired here is the link's click, which
 * runs the caller's onStudio.
 */
#include "Screens/MainWindow/VirtualScreens/VirtualScreensPage.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/VirtualScreens/VirtualScreenScene.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensSection.hpp"
#include "Shared/Controls/AccessibleElement.hpp"
#include "Shared/Controls/ColumnsLayout.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox {

namespace {

// An explainer's card: the page's card fill in a rounded rectangle with a faint outline.
class ExplainerCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is one unit wide and centred on the path, so half a unit of inset keeps the outline
    // inside the widget. For a width of 300 the path runs from 0.5 to 299.5 and the stroke covers
    // 0 to 300.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(PageStyle::outline(palette()), 1));
    painter.setBrush(PageStyle::card(palette()));
    painter.drawRoundedRect(shape, VirtualScreensPage::cardRadius, VirtualScreensPage::cardRadius);
  }
};

// The studio link: the whole row is one button, its empty parts included.
class StudioLink : public QAbstractButton {
 public:
  // The layout makes the given row a child of the button, so the button owns it from here on.
  explicit StudioLink(QWidget* row, QWidget* parent = nullptr) : QAbstractButton(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    // Without this the row and its children would take the presses, and the button under them
    // would not be clicked.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // The vertical policy is Fixed, so the height given here is the one the link gets: exactly that
  // of the row inside it.
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  // QAbstractButton leaves this pure virtual, so it has to be defined. The row is a child and
  // paints itself, which leaves nothing to draw here.
  void paintEvent(QPaintEvent*) override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The chevron at the end of the studio row.
class Chevron : public QWidget {
 public:
  Chevron() { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, "chevron.right", QRectF(rect()).center(), 11,
                   Panel::withOpacity(Panel::primary(palette()), 0.3), QFont::DemiBold);
  }
};

// Plain text keeps Qt from reading markup into the words. The label has no parent yet; the layout
// it is added to provides one.
QLabel* wrapping(const QString& text, const QFont& font) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(font);
  return label;
}

}  // namespace

// The order here is the order on the page, since the constructor places the entries by their
// index.
std::vector<VirtualScreensPage::UseCase> VirtualScreensPage::uses() {
  return {
      {"record.circle", TilePalette::tilePink(), QStringLiteral("Запись и трансляции"),
       QStringLiteral("OBS, запись экрана или созвон показывают именно этот экран — в нужном разрешении, даже 4K.")},
      {"macwindow.on.rectangle", TilePalette::tileTeal(), QStringLiteral("Место для фоновых окон"),
       QStringLiteral("Уберите туда то, что должно работать, но не мешать.")},
      {"aspectratio", TilePalette::tileBlue(), QStringLiteral("Другое разрешение"),
       QStringLiteral("Через запись видно, как приложение выглядит на экране другого размера.")},
      {"pip", TilePalette::tileIndigo(), QStringLiteral("Смотреть в окне"),
       QStringLiteral("Кнопка «Показать в окне» у экрана в списке открывает его живую картинку в обычном окне.")},
  };
}

// The models are looked up during construction, starting from this widget, so the parent has to be
// in place already; giving the page a parent afterwards would not bring the list back. The content
// is filled first and handed to the scaffold at the end.
VirtualScreensPage::VirtualScreensPage(bool animates, std::function<void()> onStudio, QWidget* parent)
    : QWidget(parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The list, each live screen's row ending with its picture-in-picture button.
  auto* screens = environmentModel<VirtualScreensModel>(this);
  auto* defaults = environmentModel<SettingsStore>(this);
  // The section takes the settings by reference, so both models are needed. With either one absent
  // list_ stays null and the page begins with the explainers.
  if (screens && defaults) {
    auto* pictures = environmentModel<PictureInPictureModel>(this);
    auto* opener = environmentModel<URLOpener>(this);
    auto* group = new RowGroup;
    list_ = new VirtualScreensSection(
        screens, *defaults, VirtualScreensSection::Style::page, {},
        [pictures, opener](DisplayID display) -> QWidget* {
          return pictures ? new PictureInPictureButton(display, pictures, opener) : nullptr;
        });
    group->addRow(list_);
    column->addWidget(group);
  }

  // The explainers: side by side where two columns of 300 points fit, else stacked.
  explainers_ = new QWidget;
  // Two columns side by side need 612 points: 300 + 12 + 300.
  auto* grid = new ColumnsLayout({explainerMinimumWidth, explainerGap, explainerGap, true}, explainers_);
  grid->setContentsMargins(0, 8, 0, 14);
  grid->addWidget(explainer(false, QStringLiteral("Экран, которого нет"),
                            QStringLiteral("Система думает, что подключён ещё один монитор: у него своя панель задач и рабочий "
                                           "стол, туда можно перетаскивать окна. Физически его нет, поэтому картинку с "
                                           "него не видно — её показывают запись экрана или «Студия»."),
                            animates));
  grid->addWidget(explainer(true, QStringLiteral("Если окно потерялось"),
                            QStringLiteral("Окна и курсор могут уехать на невидимый экран. Ведите курсор обратно к краю, "
                                           "у которого виртуальный экран стоит в «Столе», или удалите экран — система сама "
                                           "перенесёт окна на настоящий."),
                            animates));
  column->addWidget(explainers_);

  // "Зачем": the four uses in two columns, then the studio link.
  auto* why = new QWidget;
  auto* whyColumn = new QVBoxLayout(why);
  whyColumn->setContentsMargins(0, 0, 0, 0);
  whyColumn->setSpacing(4);
  auto* usesGrid = new QGridLayout;
  usesGrid->setHorizontalSpacing(20);
  usesGrid->setVerticalSpacing(16);
  // Equal stretches share the width evenly, whatever the length of the texts: a grid 620 wide
  // gives two columns of 300 with the gap of 20 between them.
  usesGrid->setColumnStretch(0, 1);
  usesGrid->setColumnStretch(1, 1);
  const auto all = uses();
  for (std::size_t index = 0; index < all.size(); ++index) {
    auto* item = use(all[index]);
    // Fills row by row: index 0 goes to row 0, column 0, index 1 to row 0, column 1, and index 3
    // to row 1, column 1. An odd count would leave the last row's second place empty. Top
    // alignment keeps a short item level with a longer neighbour.
    usesGrid->addWidget(item, int(index / 2), int(index % 2), Qt::AlignTop);
    useItems_.push_back(item);
  }
  whyColumn->addLayout(usesGrid);
  auto* linkGroup = new RowGroup;
  linkGroup->addRow(new SettingRow(QStringLiteral("Несколько экранов на одном широком"),
                                   QStringLiteral("«Студия» делит широкий экран на 2–4 виртуальных."),
                                   std::string("rectangle.split.3x1"), TilePalette::tilePurple(), new Chevron));
  studioLink_ = new StudioLink(linkGroup);
  // The button has no text of its own, so it repeats the row's title and caption for assistive
  // tools. Change these strings together with the row's.
  studioLink_->setAccessibleName(QStringLiteral("Несколько экранов на одном широком"));
  studioLink_->setAccessibleDescription(QStringLiteral("«Студия» делит широкий экран на 2–4 виртуальных."));
  // The callback is moved into the connection and lives as long as it does. An empty one makes the
  // click do nothing instead of throwing.
  connect(studioLink_, &QAbstractButton::clicked, this, [onStudio = std::move(onStudio)] {
    if (onStudio) onStudio();
  });
  whyColumn->addWidget(studioLink_);
  column->addWidget(new PageSection({QStringLiteral("Зачем"), std::nullopt, std::nullopt, std::string("lightbulb"),
                                     TilePalette::tileOrange()},
                                    why));
  // Takes up spare height, so the sections stay at the top of a tall window.
  column->addStretch(1);

  scaffold_ = new PageScaffold(QStringLiteral("Виртуальные экраны"),
                               QStringLiteral("Мониторы, которых нет, но система их видит"), nullptr, content, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
}

// Builds one card, the scene above its text, and records both. Each call adds one entry to scenes_
// and one to cards_, so the same index in the two vectors means the same card: 0 for the ghost, 1
// for the lost window.
QWidget* VirtualScreensPage::explainer(bool lost, const QString& title, const QString& text, bool animates) {
  auto* card = new ExplainerCard;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scene = new VirtualScreenScene(lost ? VirtualScreenScene::Kind::lost : VirtualScreenScene::Kind::ghost, animates);
  scene->setFixedHeight(sceneHeight);
  scene->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The picture only illustrates, so assistive tools go straight to the words below it.
  hideFromAccessibility(*scene);
  scenes_.push_back(scene);
  column->addWidget(scene);
  auto* block = new QWidget;
  // Read as one element: the title, then the text.
  combineForAccessibility(*block);
  auto* text_ = new QVBoxLayout(block);
  text_->setContentsMargins(14, 0, 14, 14);
  text_->setSpacing(4);
  text_->addWidget(wrapping(title, Panel::nameFont()));
  auto* body = wrapping(text, Panel::captionFont());
  Panel::styleAsCaption(*body);
  text_->addWidget(body);
  column->addWidget(block);
  // When the card is given more height than it needs, the surplus goes below the text instead of
  // pulling scene and text apart.
  column->addStretch(1);
  cards_.push_back(card);
  return card;
}

// Builds one entry of the grid, tile on the left and two labels on the right. The caller places it
// and records it.
QWidget* VirtualScreensPage::use(const UseCase& useCase) {
  auto* item = new QWidget;
  // Read as one element, its tile left out: the title, then the detail.
  combineForAccessibility(*item);
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new SidebarTileView(useCase.symbol, useCase.tint), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(wrapping(useCase.title, Panel::systemFont(13, QFont::Medium)));
  auto* detail = wrapping(useCase.detail, Panel::captionFont());
  Panel::styleAsCaption(*detail);
  texts->addWidget(detail);
  // The stretch hands the texts all the width the tile leaves, and the labels wrap within it.
  row->addLayout(texts, 1);
  return item;
}

}  // namespace tarnivox
