#pragma once
// The two lines a picker shows under a display change that must be confirmed: the keep-or-revert
// banner while the change of its display waits for an answer, and the last failure for its
// display. Both go into the picker's own column, so each takes no room while hidden.

#include <optional>

#include <QBoxLayout>
#include <QPointer>
#include <QString>

#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/SymbolCaption.hpp"

namespace tarnivox {

struct ConfirmChangeLines {
  ConfirmChange* banner = nullptr;
  SymbolCaption* error = nullptr;

  // Adds both lines to `column`. "Оставить" and "Вернуть" call the model's `keep` and `revert`
  // while it is there; `model` is the picker's own pointer, which outlives the lines.
  template <class Model>
  static ConfirmChangeLines addTo(QBoxLayout& column, const QString& question, int confirmSeconds,
                                  const QPointer<Model>& model,
                                  ConfirmChange::Shape shape = ConfirmChange::Shape::row) {
    ConfirmChangeLines lines;
    const auto* held = &model;
    lines.banner = new ConfirmChange(
        question, confirmSeconds,
        [held] {
          if (*held) (*held)->keep();
        },
        [held] {
          if (*held) (*held)->revert();
        },
        nullptr, shape);
    column.addWidget(lines.banner);
    lines.error = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());
    column.addWidget(lines.error);
    return lines;
  }

  // The banner with the seconds left while `pending` is a change of `display`; the failure
  // `errors` hold for `display`, if any.
  template <class Pending, class Errors, class Display>
  void reflect(const std::optional<Pending>& pending, const Errors& errors, const Display& display) const {
    const bool asking = pending && pending->display == display;
    if (asking) banner->setSecondsLeft(pending->secondsLeft);
    banner->setVisible(asking);
    error->showEntry(errors, display);
  }
};

}  // namespace tarnivox
