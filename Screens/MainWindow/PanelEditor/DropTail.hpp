#pragma once
// The dashed target under the blocks of the panel editor's preview: "Перетащите виджет сюда",
// lit in the accent colour while a drop would append to the end. It takes no input of its own.

#include <QWidget>

namespace tarnivox {

class DropTail : public QWidget {
  Q_OBJECT

 public:
  explicit DropTail(QWidget* parent = nullptr);

  bool isTargeted() const { return targeted_; }
  void setTargeted(bool targeted);
  QColor fill() const;
  QColor border() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static inline const QString text = QStringLiteral("Перетащите виджет сюда");
  static constexpr int minimumHeight = 44;
  static constexpr double cornerRadius = 22;
  static constexpr double targetedOpacity = 0.2;
  static constexpr double borderOpacity = 0.45;
  static constexpr double borderTargetedOpacity = 0.8;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool targeted_ = false;
};

}  // namespace tarnivox
