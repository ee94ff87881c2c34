#pragma once
#include <map>

#include <QObject>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/XDR/EDRHeadroom.hpp"
#include "Entities/XDR/XDRConditions.hpp"

namespace tarnivox {

// Extra brightness as the platform offers it.
class XDRBoostService : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The headrooms of the displays that are online now.
  virtual std::map<DisplayID, EDRHeadroom> headrooms() = 0;
  virtual XDRConditions conditions() = 0;
  // Shows boost by `factor` on the display; a factor of 1 or less removes it.
  virtual void setBoost(double factor, DisplayID display) = 0;
  // When true, boost by gamma lift wherever a lift is possible, even on extended-range
  // displays. Ignored unless the implementation can lift.
  virtual void setPrefersLift(bool /*prefersLift*/) {}

 signals:
  // Headrooms or conditions may have changed and should be read again.
  void changes();
};

}  // namespace tarnivox
