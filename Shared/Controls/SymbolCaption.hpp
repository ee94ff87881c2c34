#pragma once
// A symbol of our table beside a line of text, in the caption style: the warning and hint
// lines under controls. A tint and a font of their own make it a coloured label (a warning in
// orange, an error in red).

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarnivox {

class SymbolCaption : public QWidget {
  Q_OBJECT

 public:
  SymbolCaption(QString symbol, const QString& text, QWidget* parent = nullptr);

  QString symbol() const { return symbol_; }
  QString text() const;
  void setText(const QString& text);
  QLabel* label() const { return label_; }
  // Symbol and text in `colour`, the text in `font` (the symbol as large as the font).
  void setTint(const QColor& colour, const QFont& font);
  // Shows the map's text for the key (a model's failure for one display), or hides the line.
  template <class Map, class Key>
  void showEntry(const Map& texts, const Key& key) {
    const auto it = texts.find(key);
    if (it != texts.end()) setText(it->second);
    setVisible(it != texts.end());
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  QLabel* label_;
  std::optional<QColor> tint_;
};

}  // namespace tarnivox
