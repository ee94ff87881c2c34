#pragma once
// What the detail column shows where it has no page: a large symbol and the title, centred
// ("Экран отключён" for a display that is gone, the section's own title for a page not built),
// with what may be done about it below them when there is something: the card of a display
// turned off here, with its way back.

#include <string>

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tarnivox {

class UnavailablePage : public QWidget {
  Q_OBJECT

 public:
  UnavailablePage(QString title, std::string symbol, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const std::string& symbol() const { return symbol_; }
  // Placed under the title, both centred together; it may hide itself while it has nothing.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  static constexpr double symbolPoints = 44;
  static constexpr double titlePoints = 17;
  static constexpr double spacing = 12;
  static constexpr int contentWidth = 420;
  static constexpr int margin = 20;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::string symbol_;
  QVBoxLayout* column_;
  QWidget* heading_;  // the room the symbol and the title are painted in
  QWidget* content_ = nullptr;
};

}  // namespace tarnivox
