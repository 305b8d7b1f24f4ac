// Removes partial downloads that were abandoned a week ago or longer, so that paused downloads don't fill the disk.
#pragma once

#include "base/task.h"
#include "base/time.h"

#include <chrono>

namespace dravik {

constexpr std::chrono::hours kPartialDownloadLifetime{7 * 24};

// Deletes the ".part" and ".part.json" files anywhere below the folder, links not followed, last modified at or
// before now less the lifetime, off the UI thread, and likewise the ".download-" folders of whole-file transfers
// that a program ended half way left behind, with their content. Gives how many files and folders it deleted; what
// it can't read or delete is skipped. A missing folder gives 0.
Task<int> purgeStalePartialDownloads(QString folder);

} // namespace dravik
