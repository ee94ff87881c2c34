#pragma once
// A symbol of our table beside a line of text, in the caption style: the warning and hint
// lines under controls.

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
};

}  // namespace tarnivox
