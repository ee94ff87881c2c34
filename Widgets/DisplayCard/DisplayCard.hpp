#pragma once
// One display's card in the control panel's list: its symbol, name and mode line, the quick
// chips (sync mark, input, blackout, HiDPI, extra brightness, disclosure), the blackout
// countdown, the brightness slider with its percentage, the extra-brightness row and the HiDPI
// error; expanded, the backend's caption, the monitor's volume and the resolution chips. It takes
// its display, the brightness and the display-modes models; the others come from the window's
// environment, so it must be built inside the window (with its parent set).

#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Display/Display.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QLabel;
class QVBoxLayout;

namespace tarnivox {

class ArrangementModel;
class BrightnessModel;
class BrightnessSyncModel;
class DisplayModesModel;
class HiDPIModel;
class PanelDisclosureButton;

class DisplayCard : public QWidget {
  Q_OBJECT

 public:
  DisplayCard(Display display, BrightnessModel& brightness, DisplayModesModel& modes, QWidget* parent);

  const Display& display() const { return display_; }
  void setDisplay(Display display);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

  // "1440×900 HiDPI · 60 Гц"; none without a current mode.
  static std::optional<QString> subtitle(const Display& modeDisplay);
  // "DDC · подсветка панели" for an external monitor driven over DDC/CI.
  static std::optional<QString> backendCaption(const Display& display, std::optional<BrightnessBackend> backend);
  // The symbol that stands for the display.
  static std::string symbol(const Display& display, bool isVirtual);

  std::string shownSymbol() const;
  QString shownSubtitle() const;
  // The card's parts as shown, for tests; null where left out.
  QWidget* slider() const { return slider_; }
  QWidget* blackoutChip() const { return blackoutChip_; }
  QWidget* syncMark() const { return syncMark_; }
  QWidget* chipsRow() const { return chips_; }
  QLabel* captionLine() const { return caption_; }
  QLabel* percentLine() const { return percent_; }

  static constexpr int padding = 10;
  static constexpr int spacing = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Display modeDisplay() const;
  bool isVirtual() const;
  void rebuild();
  void rebuildNow();
  void reflect();
  void refresh();

  Display display_;
  BrightnessModel& brightness_;
  DisplayModesModel& modes_;
  HiDPIModel* hiDPI_;
  BrightnessSyncModel* sync_;
  ArrangementModel* arrangement_;
  bool expanded_ = false;
  std::optional<DisplayID> refreshedMode_;

  QVBoxLayout* layout_;
  QWidget* body_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* icon_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* syncMark_ = nullptr;
  QWidget* blackoutChip_ = nullptr;
  QWidget* slider_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* expandedRows_ = nullptr;
  PanelDisclosureButton* disclosure_ = nullptr;
  ReflectionGuard rebuilding_;
};

}  // namespace tarnivox
