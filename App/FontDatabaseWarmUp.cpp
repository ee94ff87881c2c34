#include "App/FontDatabaseWarmUp.hpp"

#include <QFontDatabase>
#include <QTimer>

namespace tarnivox {

FontDatabaseWarmUp::FontDatabaseWarmUp(Work work) : work_(std::move(work)) {
  QTimer::singleShot(0, &context_, [this] { thread_ = std::jthread([this] { work_(); }); });
}

void FontDatabaseWarmUp::fillFontDatabase() { (void)QFontDatabase::families(); }

}  // namespace tarnivox
