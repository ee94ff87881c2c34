#pragma once
// The studio's auto-start notice in a small chip-coloured row: what happened, its one action
// ("Настройки" opens the Screen Recording pane, "Выключить" stops the studio) and a close
// button that dismisses the notice. Names are shown as plain text.

#include <QWidget>

#include "Features/Studio/StudioModel.hpp"

class QLabel;

namespace tarnivox {

class PanelChip;
class SymbolButton;
class URLOpener;

class StudioAutoStartNoticeRow : public QWidget {
  Q_OBJECT

 public:
  StudioAutoStartNoticeRow(StudioModel::AutoStartNotice notice, StudioModel& model, URLOpener& opener,
                           QWidget* parent = nullptr);

  static QString text(const StudioModel::AutoStartNotice& notice);

  const StudioModel::AutoStartNotice& notice() const { return notice_; }
  QLabel* textLabel() const { return text_; }
  PanelChip* actionButton() const { return action_; }
  SymbolButton* closeButton() const { return close_; }

  static constexpr double cornerRadius = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StudioModel::AutoStartNotice notice_;
  StudioModel& model_;
  URLOpener& opener_;
  QLabel* text_ = nullptr;
  PanelChip* action_ = nullptr;
  SymbolButton* close_ = nullptr;
};

}  // namespace tarnivox
