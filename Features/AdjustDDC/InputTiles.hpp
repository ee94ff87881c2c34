#pragma once
// The grid of a monitor's input tiles: one tile per listed input, in the monitor's order, with
// the connector's glyph and the input's name; the current input is drawn in the accent
// colour. A tile runs the input request rule; the confirmation points at the whole grid.

#include <cstdint>
#include <vector>

#include "Shared/Controls/LiteralButton.hpp"

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class InputSwitchRequest;
class MonitorControlsModel;

// The connector glyph of an input, chosen from its standard name (never the user's name).
enum class InputGlyph { hdmi, displayPort, usb, connector };

class InputTile : public LiteralButton {
  Q_OBJECT

 public:
  InputTile(std::uint8_t input, QWidget* parent = nullptr);

  std::uint8_t input() const { return input_; }
  InputGlyph glyph() const { return glyph_; }
  bool isCurrent() const { return isChecked(); }
  void setCurrent(bool current) { setChecked(current); }

  QSize sizeHint() const override;

  static constexpr double tileHeight = 36;
  static constexpr double padding = 10;
  static constexpr double spacing = 8;
  static constexpr double radius = 9;
  static constexpr double border = 1.5;
  static constexpr double fontPoints = 12;
  static constexpr QSizeF glyphSize{22, 11};
  static constexpr double plugStroke = 1.6;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}  // the model says which input is current

 private:
  std::uint8_t input_;
  InputGlyph glyph_;
};

class InputTiles : public QWidget {
  Q_OBJECT

 public:
  InputTiles(DisplayID display, MonitorControlsModel& model, QWidget* parent = nullptr);

  static InputGlyph plug(std::uint8_t input);
  InputSwitchRequest& request() const { return *request_; }
  const std::vector<InputTile*>& tiles() const { return tiles_; }
  // How many columns a width holds: each at least 156 points, 8 apart.
  static int columns(int width);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int minimumColumnWidth = 156;
  static constexpr int gap = 8;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sync();
  void place();

  DisplayID display_;
  MonitorControlsModel& model_;
  InputSwitchRequest* request_;
  std::vector<std::uint8_t> inputs_;
  std::vector<InputTile*> tiles_;
};

}  // namespace tarnivox
