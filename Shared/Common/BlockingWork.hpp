#pragma once
// The thread pool for work that may wait on a file or a device: reading a picture, a table or an
// import the user named. Such work never runs on Qt's global pool: the raster paint engine splits
// large fills and image conversions across the global pool's threads and waits for them, so a
// reader blocked there (a named pipe given as a picture) would stop the window from painting
// once it held every thread, and on a two-core machine the global pool has only two. At the end
// of the run the application waits for this pool within the quit's bound.
#include <QThreadPool>

namespace tarnivox {

QThreadPool& blockingWorkPool();

}  // namespace tarnivox
