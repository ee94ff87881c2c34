#pragma once
// An icon-only button that copies a text to the clipboard: "doc.on.doc" at rest, "checkmark" for
// 1.5 s on the clock after a copy. A second copy within that time copies again without making the
// checkmark last longer; a button that is hidden forgets its checkmark.

#include <functional>
#include <string_view>

#include <QString>

#include "Entities/Services/Time/Clock.hpp"
#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class CopyButton : public LiteralButton {
  Q_OBJECT

 public:
  // `text` is read at each click, so the button copies the value current then.
  CopyButton(const QString& title, const QString& help, std::function<QString()> text, Clock& clock,
             QWidget* parent = nullptr);

  bool isCopied() const { return copied_; }
  std::string_view symbol() const { return copied_ ? "checkmark" : "doc.on.doc"; }
  QSize sizeHint() const override { return {22, 22}; }

  static constexpr Duration shownFor = std::chrono::milliseconds(1500);
  static constexpr double symbolPoints = 13;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void copy();
  void setCopied(bool copied);

  std::function<QString()> text_;
  Clock& clock_;
  bool copied_ = false;
  Timer reset_;
};

}  // namespace tarnivox
