#pragma once
// The signal's colour format of one display, picked facet by facet (encoding, bit depth,
// range, SDR or HDR) so that every press lands on a mode the display really offers; the
// recommended mode as a chip, the keep-or-revert banner of a change and the last failure.
// Shows only while the experimental features are on and the display offers two modes or more.

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/SignalFormat/DisplayColorMode.hpp"
#include "Shared/Controls/ConfirmChangeLines.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QVBoxLayout;

namespace tarnivox {

class PanelChip;
class SettingsStore;
class SignalFormatModel;

class ColorModePicker : public QWidget {
  Q_OBJECT

 public:
  // The facets in the order the rows show them.
  enum class Facet { encoding, bitDepth, fullRange, hdr };

  ColorModePicker(DisplayID display, SignalFormatModel* model, SettingsStore& defaults, QWidget* parent = nullptr);

  // The offered mode with the facet's value that shares most other facets with `current`
  // (the earliest on a tie); nothing when no mode has the value.
  static std::optional<DisplayColorMode> nearest(const std::vector<DisplayColorMode>& modes,
                                                 const DisplayColorMode& current, Facet facet, std::uint32_t value);
  // "RGB · 10 бит · полный диапазон", with " · HDR" and " (рекомендуется)" where they apply.
  static QString name(const DisplayColorMode& mode, bool recommended);
  static std::uint32_t value(const DisplayColorMode& mode, Facet facet);
  static QString chipText(Facet facet, std::uint32_t value);

  // The chips of each row shown, row by row.
  std::vector<std::vector<PanelChip*>> rows() const;
  PanelChip* recommendedChip() const { return recommended_; }
  ConfirmChange* banner() const { return confirm_.banner; }
  SymbolCaption* errorLine() const { return confirm_.error; }

  static constexpr int spacing = 6;

 private:
  void reflectModel();
  void rebuildRows();

  DisplayID display_;
  QPointer<SignalFormatModel> model_;
  SettingsStore& defaults_;
  SelfHiding hiding_{*this};
  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<std::vector<PanelChip*>> rows_;
  bool rowsStale_ = true;  // the modes changed since the rows were built
  PanelChip* recommended_ = nullptr;
  ConfirmChangeLines confirm_;
};

}  // namespace tarnivox
