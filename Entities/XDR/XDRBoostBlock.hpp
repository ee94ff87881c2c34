#pragma once
#include <string_view>

namespace tarnivox {

// Why extra brightness is not allowed now.
enum class XDRBoostBlock { sleep, locked, lowPower, thermal, disconnected };

// The case's name, as the log writes it.
constexpr std::string_view caseName(XDRBoostBlock block) {
  switch (block) {
    case XDRBoostBlock::sleep: return "sleep";
    case XDRBoostBlock::locked: return "locked";
    case XDRBoostBlock::lowPower: return "lowPower";
    case XDRBoostBlock::thermal: return "thermal";
    case XDRBoostBlock::disconnected: return "disconnected";
  }
  return "unknown";
}

// Why extra brightness is off, as the user reads it (the extra-brightness row, a refused command).
constexpr std::string_view userMessage(XDRBoostBlock block) {
  switch (block) {
    case XDRBoostBlock::sleep:
    case XDRBoostBlock::locked: return "Экстра-яркость выключена: сон или блокировка экрана";
    case XDRBoostBlock::lowPower: return "Экстра-яркость недоступна в режиме энергосбережения";
    case XDRBoostBlock::thermal: return "Экстра-яркость выключена: компьютер перегрелся";
    case XDRBoostBlock::disconnected: return "Экстра-яркость выключена: экран отключён";
  }
  return "Экстра-яркость выключена";  // not reached: every case is listed above
}

}  // namespace tarnivox
