/*
 * Builds a row from a title, a one-line text and its buttons, and keeps the copied string apart
 * from the visible one. Both buttons read copied_ when they need it, so setContent() can replace
 * the content without rebuilding anything. The label likewise keeps its full text and works out
 * the visible cut again whenever the text or its size changes.
 */
#include "Widgets/CopyRow/CopyRow.hpp"

#include <QAccessible>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// A copy row for assistive technologies: a list item named by its title, holding its buttons.
QAccessibleInterface* copyRowAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("tarnivox::CopyRow") && object->isWidgetType())
    return new SelectableAccessible(static_cast<QWidget*>(object), QAccessible::ListItem,
                                    [] { return std::optional<bool>(); });
  return nullptr;
}

}  // namespace

QFont monospacedFont(double points, QFont::Weight weight) {
  QFont font = Panel::systemFont(points, weight);
  // Only the families are replaced, so size and weight stay those of the panel font. The style
  // hint and fixed pitch guide the choice of a substitute if no family matches.
  font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextFormat(Qt::PlainText);
  // Ignored lets a layout give the label any width whatever its hint says, so a long command
  // doesn't widen the row.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  setAccessibleName(text);
  elide();
  updateGeometry();
}

// Measured from full_ and not from the cut text, so the preferred width doesn't shrink along with
// the label.
QSize MiddleElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// Cutting from full_ each time brings the hidden characters back when the label widens.
void MiddleElidedLabel::elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, width()))); }

CopyRow::CopyRow(Clock& clock, std::function<void(const QString&)> run, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel),
      text_(new MiddleElidedLabel),
      copyButton_(new CopyButton(QStringLiteral("Скопировать"), QStringLiteral("Скопировать"),
                                 [this] { return copied_; }, clock)) {
  installAccessible();
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_->setFont(Panel::nameFont());
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  Panel::styleAsCaption(*text_);
  // Set after the caption style, so that the monospaced font is the one that stays.
  text_->setFont(monospacedFont(textPoints));
  texts->addWidget(title_);
  texts->addWidget(text_);
  layout->addLayout(texts, 1);
  // Whether the row can run its text is settled at construction; without a callback runButton_
  // stays null.
  if (run) {
    runButton_ = new SymbolButton(QStringLiteral("play.fill"), QStringLiteral("Выполнить"), 12, QFont::Medium);
    runButton_->setToolTip(QStringLiteral("Выполнить сейчас — как если бы открыли ссылку"));
    connect(runButton_, &QAbstractButton::clicked, this, [this, run = std::move(run)] { run(copied_); });
    layout->addWidget(runButton_);
  }
  layout->addWidget(copyButton_);
  applyRowPadding(*this);
}

void CopyRow::installAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(copyRowAccessible);
    return true;
  }();
  (void)installed;
}

void CopyRow::setContent(const QString& title, const QString& shown, const QString& copied) {
  title_->setText(title);
  text_->setFullText(shown);
  copied_ = copied;
  setAccessibleName(title);
}

}  // namespace tarnivox
