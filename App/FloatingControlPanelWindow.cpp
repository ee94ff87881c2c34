#include "App/FloatingControlPanelWindow.hpp"

#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

#include "Entities/Panel/FloatingPanelPlacement.hpp"
#include "Shared/Style/Panel.hpp"
#include "System/WindowServer/RealScreens.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

// The window: it can take the keyboard although it has no frame, and Escape or losing the focus
// closes it.
class FloatingControlPanelWindow::KeyPanel : public QWidget {
 public:
  static constexpr double cornerRadius = 16;
  static constexpr double edgeOpacity = 0.12;

  explicit KeyPanel(FloatingControlPanelWindow& owner)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner) {
    setObjectName(QStringLiteral("floatingControlPanel"));
    // Never shown (no frame), but it names the window for the window server and assistive tools.
    setWindowTitle(QStringLiteral("Пульт"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowDeactivate && isVisible()) close();
    return QWidget::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  // The window itself is clear: the panel's surface is a rounded card of the window colour.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    surface.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(surface, palette().window());
    painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette()), edgeOpacity), 1));
    painter.drawPath(surface);
  }
  // A content that grows or shrinks keeps the top-right corner where it was. Where nothing
  // blends the clear corners the window is shaped to the card instead, so they show what lies
  // below rather than black.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!owner_.server_.composites()) {
      QPainterPath card;
      card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
      setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
    owner_.pin();
  }

 private:
  FloatingControlPanelWindow& owner_;
};

FloatingControlPanelWindow::FloatingControlPanelWindow(QWidget* content, WindowServer& server)
    : server_(server), panel_(std::make_unique<KeyPanel>(*this)) {
  auto* layout = new QVBoxLayout(panel_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The window takes its content's size whenever that changes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (content) take(content);
}

FloatingControlPanelWindow::FloatingControlPanelWindow(std::function<QWidget*()> makeContent, WindowServer& server)
    : FloatingControlPanelWindow(static_cast<QWidget*>(nullptr), server) {
  makeContent_ = std::move(makeContent);
}

void FloatingControlPanelWindow::take(QWidget* content) {
  content_ = content;
  panel_->layout()->addWidget(content_);
}

FloatingControlPanelWindow::~FloatingControlPanelWindow() = default;

bool FloatingControlPanelWindow::isVisible() const { return panel_->isVisible(); }

QWidget* FloatingControlPanelWindow::panel() const { return panel_.get(); }

void FloatingControlPanelWindow::show() {
  if (!content_ && makeContent_) take(std::exchange(makeContent_, nullptr)());
  // The desk's screens, then the real ones for a pointer where the desk has none; the pointer is
  // the real one wherever the platform has one.
  const auto real = RealScreens::screens();
  std::vector<FloatingPanelPlacement::Screen> screens;
  for (const auto& screen : server_.screens()) screens.push_back({screen.frame, screen.visibleFrame});
  for (const auto& screen : real) screens.push_back({screen.frame, screen.visibleFrame});
  const Point pointer = RealScreens::pointer().value_or(server_.mouseLocation());
  const auto anchor = FloatingPanelPlacement::anchor(screens, pointer);
  if (!anchor) return;
  anchor_ = *anchor;
  // On the real screen too the corner keeps its distance from the edges.
  const auto pointed = RealScreens::under(pointer, real);
  const auto area = pointed ? pointed->visibleFrame.insetBy(FloatingPanelPlacement::inset, FloatingPanelPlacement::inset)
                            : Rect::null();
  realArea_ = area.isNull() ? std::nullopt : std::optional(area);
  panel_->adjustSize();
  pin();
  server_.activateApplication();
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void FloatingControlPanelWindow::close() { panel_->close(); }

void FloatingControlPanelWindow::pin() {
  const auto size = panel_->size();
  auto frame = FloatingPanelPlacement::frame(anchor_, Size{double(size.width()), double(size.height())});
  if (realArea_) frame = RealScreens::keptInside(frame, *realArea_);
  const QPoint origin(static_cast<int>(frame.minX()), static_cast<int>(frame.minY()));
  if (panel_->pos() != origin) panel_->move(origin);
}

}  // namespace tarnivox
