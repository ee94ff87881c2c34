#pragma once
// The preset the widget tests put on a widget's button.

#include "Entities/Common/Uuid.hpp"

namespace tarnivox::widget_test {

inline const Uuid kP2 = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

}  // namespace tarnivox::widget_test
