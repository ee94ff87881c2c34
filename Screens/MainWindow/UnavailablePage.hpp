#pragma once
// What the detail column shows where it has no page: a large symbol and the title, centred
// ("Экран отключён" for a display that is gone, the section's own title for a page not built).

#include <string>

#include <QString>
#include <QWidget>

namespace tarnivox {

class UnavailablePage : public QWidget {
  Q_OBJECT

 public:
  UnavailablePage(QString title, std::string symbol, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const std::string& symbol() const { return symbol_; }

  static constexpr double symbolPoints = 44;
  static constexpr double titlePoints = 17;
  static constexpr double spacing = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::string symbol_;
};

}  // namespace tarnivox
