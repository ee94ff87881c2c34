#pragma once
// A small titled card with a tinted symbol badge that frames a group of tune sliders or
// tiles. The caller's content sits below the header.

#include <QColor>
#include <QWidget>

namespace tarnivox {

class TuneGroup : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `content`.
  TuneGroup(const QString& title, QString systemImage, QColor tint, QWidget* content, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QWidget* content() const { return content_; }

  static constexpr int padding = 12;
  static constexpr int spacing = 10;
  static constexpr int badgeSize = 22;
  static constexpr double cornerRadius = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString systemImage_;
  QColor tint_;
  QWidget* content_;
};

}  // namespace tarnivox
