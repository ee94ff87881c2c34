#pragma once
// The inline keep-or-revert banner shown after a display change that could leave the user
// without a usable picture. The model that made the change runs the countdown and reverts by
// itself at zero; the banner only shows the question and the seconds left, and offers
// "Вернуть" and "Оставить" (also Return, anywhere in its window while it is shown). It runs
// no timer and calls `keep` or `revert` once per click and nothing else: the caller sets the
// seconds on every tick of its countdown and removes the banner when the change is settled.

#include <functional>

#include <QWidget>

class QLabel;
class QSpacerItem;

namespace tarnivox {

class CountdownLine;
class NumericText;
class PanelChip;

class ConfirmChange : public QWidget {
  Q_OBJECT

 public:
  // In one row, the answers at the trailing end; or, for a narrow column, the answers on a row of
  // their own under the question, so that neither is cut short.
  enum class Shape { row, stacked };

  ConfirmChange(const QString& title, int secondsLeft, std::function<void()> keep, std::function<void()> revert,
                QWidget* parent = nullptr, Shape shape = Shape::row);

  int secondsLeft() const;
  // Shown as it is, zero and below included.
  void setSecondsLeft(int secondsLeft);

  QString title() const;
  // "Вернётся через 15 с", as assistive technologies read it.
  QString countdownText() const;
  NumericText* seconds() const;
  CountdownLine* countdown() const { return countdown_; }
  PanelChip* keepButton() const { return keep_; }
  PanelChip* revertButton() const { return revert_; }
  QLabel* titleLabel() const { return title_; }
  // Where the symbol is drawn.
  QRectF symbolRect() const;

  static constexpr int padding = 8;
  static constexpr int spacing = 8;
  static constexpr int lineSpacing = 1;
  static constexpr int flexibleMinimum = 8;
  // Stacked, the answers share the column's width: a little less room around and between them.
  static constexpr int stackedPadding = 6;
  static constexpr int stackedAnswerSpacing = 4;
  static constexpr double symbolPoints = 13;
  static constexpr int symbolBox = 16;
  static constexpr double titlePoints = 12;
  static constexpr double cornerRadius = 12;
  static constexpr double backgroundOpacity = 0.1;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> keepAction_;
  std::function<void()> revertAction_;
  QSpacerItem* symbol_;
  QLabel* title_;
  CountdownLine* countdown_;
  PanelChip* revert_;
  PanelChip* keep_;
};

}  // namespace tarnivox
