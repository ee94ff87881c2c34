#pragma once
// What a page shows in place of an empty list: a card with a title, a sentence on how to fill
// the list, and an example.

#include <QString>
#include <QWidget>

class QLabel;

namespace tarnivox {

class EmptyHint : public QWidget {
  Q_OBJECT

 public:
  EmptyHint(const QString& title, const QString& text, const QString& example, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* text() const { return text_; }
  QLabel* example() const { return example_; }

  static constexpr int padding = 16;
  static constexpr int spacing = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_;
  QLabel* text_;
  QLabel* example_;
};

}  // namespace tarnivox
