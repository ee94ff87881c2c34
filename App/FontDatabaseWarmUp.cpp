/*
 * Runs the given work at once on a new thread; by default it lists Qt's font families.
 */
#include "App/FontDatabaseWarmUp.hpp"

#include <QFontDatabase>

namespace tarnivox {

FontDatabaseWarmUp::FontDatabaseWarmUp(Work work) : work_(std::move(work)), thread_([this] { work_(); }) {}

void FontDatabaseWarmUp::fillFontDatabase() { (void)QFontDatabase::families(); }

}  // namespace tarnivox
