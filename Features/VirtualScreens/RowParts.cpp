#include "Features/VirtualScreens/RowParts.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"

namespace tarnivox::RowParts {

QVBoxLayout* nameAndCaption(const QString& name, const QString& caption, QWidget* parent) {
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(name, parent);
  title->setFont(Panel::nameFont());
  texts->addWidget(title);
  texts->addWidget(Panel::captionLabel(caption, parent));
  return texts;
}

QLabel* errorLine(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(Panel::captionFont());
  label->setWordWrap(true);
  QPalette red = label->palette();
  red.setColor(QPalette::WindowText, Panel::red());
  label->setPalette(red);
  return label;
}

}  // namespace tarnivox::RowParts
