#pragma once
// A row of the integrations page: a title, below it a link or a command on one line (cut in the
// middle when it does not fit, selectable), a "Выполнить" button for links, and a copy button.
// The row shows one text and copies another: a link shows decoded and copies encoded, an HTTP
// example shows a mask and copies the token. Both can change in place.

#include <functional>
#include <string>

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class CopyButton;
class SymbolButton;

// The system's monospaced font at `points` device-independent pixels, for commands and records.
QFont monospacedFont(double points, QFont::Weight weight = QFont::Normal);

// A one-line label that cuts its text in the middle to its width; the full text is its tooltip
// and what assistive technologies read.
class MiddleElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit MiddleElidedLabel(QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString full_;
};

class CopyRow : public QWidget {
  Q_OBJECT

 public:
  // `run` present: the row has "Выполнить", which hands it the copied text.
  CopyRow(Clock& clock, std::function<void(const QString&)> run = nullptr, QWidget* parent = nullptr);

  void setContent(const QString& title, const QString& shown, const QString& copied);

  QLabel* title() const { return title_; }
  MiddleElidedLabel* text() const { return text_; }
  const QString& copied() const { return copied_; }
  SymbolButton* runButton() const { return runButton_; }
  CopyButton* copyButton() const { return copyButton_; }

  static constexpr double textPoints = 11.5;

 private:
  static void installAccessible();

  QLabel* title_;
  MiddleElidedLabel* text_;
  QString copied_;
  SymbolButton* runButton_ = nullptr;
  CopyButton* copyButton_;
};

}  // namespace tarnivox
