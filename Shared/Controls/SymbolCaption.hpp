#pragma once
// A symbol of our table beside a line of text, in the caption style; the text wraps.

#include <QWidget>

class QLabel;

namespace tarnivox {

class SymbolCaption : public QWidget {
  Q_OBJECT

 public:
  SymbolCaption(QString symbol, const QString& text, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  QLabel* label_;
};

}  // namespace tarnivox
