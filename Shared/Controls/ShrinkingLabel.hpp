#pragma once
// Text on one line that gives way to a narrow place: its font shrinks down to a share of its
// size, and only then is the text cut short with "…".

#include <QFont>
#include <QLabel>
#include <QString>

namespace tarnivox {

// The font and text that show `text` on one line `width` wide: `font` as it is when the text
// fits, else shrunk as far as needed but no further than `limit` of its size; the text whole
// when it then fits, else cut with "…" where `mode` says.
struct FittedLine {
  QFont font;
  QString text;
};
FittedLine fitOneLine(const QFont& font, const QString& text, double width, double limit,
                      Qt::TextElideMode mode = Qt::ElideRight);

// A label drawn that way. `text()` stays the whole text (assistive technologies read it); it
// asks for the width of the whole text but takes any width its layout gives it.
class ShrinkingLabel : public QLabel {
  Q_OBJECT

 public:
  ShrinkingLabel(const QString& text, double limit, Qt::TextElideMode mode, QWidget* parent = nullptr);

  // What is drawn at the label's width now.
  FittedLine shown() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double limit_;
  Qt::TextElideMode mode_;
};

}  // namespace tarnivox
