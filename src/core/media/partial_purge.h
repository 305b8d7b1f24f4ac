// Removes partial downloads that were abandoned a week ago or longer, so that paused downloads don't fill the disk.
#pragma once

#include "base/task.h"
#include "base/time.h"

#include <chrono>

namespace dravik {

constexpr std::chrono::hours kPartialDownloadLifetime{7 * 24};

// Deletes the ".part" and ".part.json" files anywhere below the folder, links not followed, last modified at or
// before now less the lifetime, off the UI thread. Gives how many it deleted; files it can't read or delete are
// skipped. A missing folder gives 0.
Task<int> purgeStalePartialDownloads(QString folder);

} // namespace dravik
