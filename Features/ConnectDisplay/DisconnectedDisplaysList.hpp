#pragma once
// Every display turned off in software, one card each: its name, "Отключён" and a button that
// turns it on; on the main display's card the seconds until it comes back by itself and a
// button that keeps it off; the last failure. Shows nothing while no display is off. The page of
// a display that is off holds a list of that display's card alone.

#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QVBoxLayout;

namespace tarnivox {

class ConnectionModel;
class CountdownLine;
class TransitionBox;
class PanelChip;
class SymbolCaption;

class DisconnectedDisplaysList : public QWidget {
  Q_OBJECT

 public:
  class Card;

  explicit DisconnectedDisplaysList(ConnectionModel* model, QWidget* parent = nullptr);
  // Only the card of `display`, while it is off.
  DisconnectedDisplaysList(ConnectionModel* model, DisplayID display, QWidget* parent = nullptr);

  // The cards in list order; a card on its way out is no longer among them.
  std::vector<Card*> cards() const;
  // The box a card comes and goes in; null for a display without a card.
  TransitionBox* box(DisplayID display) const;

  static constexpr int spacing = 6;

 private:
  DisconnectedDisplaysList(ConnectionModel* model, std::optional<DisplayID> only, QWidget* parent);
  void reflectModel();
  void offer();

  QPointer<ConnectionModel> model_;
  std::optional<DisplayID> only_;
  SelfHiding hiding_{*this};
  QVBoxLayout* column_ = nullptr;
  // Cards come in and go out on a spring; the first cards are there from the start.
  std::map<DisplayID, TransitionBox*> boxes_;
  std::vector<TransitionBox*> leaving_;
  bool built_ = false;
};

// One display turned off.
class DisconnectedDisplaysList::Card : public QWidget {
  Q_OBJECT

 public:
  Card(DisplayID display, const QString& name, ConnectionModel& model, QWidget* parent = nullptr);

  DisplayID display() const { return display_; }
  QString name() const;
  PanelChip* reconnectButton() const { return reconnect_; }
  PanelChip* keepButton() const { return keep_; }
  // "Вернётся через 15 с" while the countdown runs, else empty.
  QString countdownText() const;
  QString errorText() const;

  void reflect(ConnectionModel& model);

  static constexpr int padding = 10;
  static constexpr int spacing = 6;
  static constexpr int rowSpacing = 8;
  static constexpr int lineSpacing = 1;
  static constexpr double cornerRadius = 14;
  static constexpr double symbolPoints = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DisplayID display_;
  QLabel* name_;
  PanelChip* reconnect_;
  QWidget* countdownRow_;
  CountdownLine* countdown_;
  PanelChip* keep_;
  SymbolCaption* error_;
};

}  // namespace tarnivox
