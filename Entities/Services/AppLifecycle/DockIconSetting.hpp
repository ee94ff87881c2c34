#pragma once
// The user's choice of when the application shows a Dock icon, as the general page reads and
// changes it. The composition root's Dock presence holds it and follows it.

#include <QObject>

#include "Entities/DockIcon/DockIconMode.hpp"

namespace tarnivox {

class DockIconSetting : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual DockIconMode mode() const = 0;
  // Stores the mode and decides the policy again, also when the mode is the one in force.
  virtual void setMode(DockIconMode mode) = 0;

 signals:
  void modeChanged();
};

}  // namespace tarnivox
