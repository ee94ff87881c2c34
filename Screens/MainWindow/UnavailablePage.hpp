#pragma once
// What the detail column shows where it has no page, and a tab shows where its feature is
// missing: a large symbol and the title, centred, and under them the reason when there is one
// ("Экран отключён" for a display that is gone, the section's own title for a page not built,
// with why the feature is unavailable here), then what may be done about it when there is
// something: the card of a display turned off here, with its way back.

#include <string>

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tarnivox {

class UnavailablePage : public QWidget {
  Q_OBJECT

 public:
  UnavailablePage(QString title, std::string symbol, QString description = {}, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const std::string& symbol() const { return symbol_; }
  // The reason under the title; hidden while it is empty.
  QLabel* descriptionLabel() const { return description_; }
  // Placed under the reason, centred with it; it may hide itself while it has nothing. A part
  // it replaces is retired.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  static constexpr double symbolPoints = 44;
  static constexpr double titlePoints = 17;
  static constexpr double descriptionPoints = 13;
  static constexpr int spacing = 12;
  static constexpr int descriptionSpacing = 6;
  // The reason wraps within this width, narrower where the page is.
  static constexpr int descriptionWidth = 360;
  static constexpr int contentWidth = 420;
  static constexpr int padding = 24;

 private:
  QString title_;
  std::string symbol_;
  QLabel* description_;
  QVBoxLayout* contentSlot_;
  QWidget* content_ = nullptr;
};

}  // namespace tarnivox
