#pragma once
// A display's colour profile row: the installed display profiles and the display's default,
// a caption, the warning after a refused change and, for displays that can switch to HDR, the
// HDR and SDR profile rows. Reads the display's profile again each time it is shown.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class ColorProfileModel;
class HDRProfileModel;
class HDRProfileRows;
class ProfileMenu;
class SymbolCaption;

class ColorProfilePicker : public QWidget {
  Q_OBJECT

 public:
  // Without an HDR profile model the HDR rows are left out.
  ColorProfilePicker(DisplayID display, ColorProfileModel& model, HDRProfileModel* hdrModel = nullptr,
                     QWidget* parent = nullptr);

  // Shows another display, read again at once.
  void setDisplay(DisplayID display);

  ProfileMenu* profileRow() const { return row_; }
  SymbolCaption* failureLine() const { return failure_; }
  HDRProfileRows* hdrRows() const { return hdrRows_; }

  static constexpr const char* defaultKey = "default";
  static constexpr int spacing = 8;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reflectModel();

  DisplayID display_;
  ColorProfileModel& model_;
  ProfileMenu* row_;
  SymbolCaption* failure_;
  HDRProfileRows* hdrRows_ = nullptr;
};

}  // namespace tarnivox
