#pragma once
// A small picture drawn by a paint function at a fixed size, antialiased.

#include <functional>

#include <QWidget>

namespace tarnivox {

class Drawing : public QWidget {
  Q_OBJECT

 public:
  Drawing(QSize size, std::function<void(QPainter&, const QWidget&)> draw, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(QPainter&, const QWidget&)> draw_;
};

}  // namespace tarnivox
