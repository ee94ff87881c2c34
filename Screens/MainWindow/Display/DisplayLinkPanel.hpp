#pragma once
// How a display is connected, compactly: the fact chips (the connector's with its drawn glyph),
// then the link's capacity with a bar of the share the current mode needs, green, orange from
// 75 % and red from 92 %.

#include <optional>

#include <QWidget>

#include "Entities/Display/DisplayLink.hpp"
#include "Screens/MainWindow/Display/DisplayFactRows.hpp"

class QLabel;

namespace tarnivox {

class DisplayLinkPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayLinkPanel(DisplayLink link, QWidget* parent = nullptr);

  static bool hasFacts(const DisplayLink& link) { return DisplayFactRows::hasFacts(link); }
  const std::optional<DisplayFactRows::Load>& load() const { return load_; }
  // The bar; null without a need to compare.
  QWidget* bar() const { return bar_; }
  QStringList chipTexts() const;

  static constexpr double barHeight = 10;

 private:
  DisplayLink link_;
  std::optional<DisplayFactRows::Load> load_;
  QWidget* bar_ = nullptr;
  QWidget* chips_ = nullptr;
};

}  // namespace tarnivox
