#pragma once
// The HDR and SDR profile pickers of one display, under its colour profile row. Hidden while
// the display cannot switch to HDR.

#include <vector>

#include <QWidget>

#include "Entities/ColorAdjust/ColorProfile.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class HDRProfileModel;
class ProfileMenu;

class HDRProfileRows : public QWidget {
  Q_OBJECT

 public:
  HDRProfileRows(DisplayID display, std::vector<ColorProfile> profiles, HDRProfileModel& model,
                 QWidget* parent = nullptr);

  void setDisplay(DisplayID display);
  // The profiles the pickers offer after their fixed items.
  void setProfiles(std::vector<ColorProfile> profiles);

  ProfileMenu* hdrRow() const { return hdr_; }
  ProfileMenu* sdrRow() const { return sdr_; }

  static constexpr const char* unchangedKey = "unchanged";
  static constexpr const char* factoryKey = "factory";

 private:
  void reflectModel();
  void pick(bool isHDR, const QString& key);

  DisplayID display_;
  std::vector<ColorProfile> profiles_;
  HDRProfileModel& model_;
  ProfileMenu* hdr_;
  ProfileMenu* sdr_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
