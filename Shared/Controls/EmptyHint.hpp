#pragma once
// What a page shows in place of an empty list: a title, an explaining line and an example in
// italics, on a card without an outline.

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

  static constexpr int padding = 14;
  static constexpr int spacing = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_;
  QLabel* text_;
  QLabel* example_;
};

}  // namespace tarnivox
