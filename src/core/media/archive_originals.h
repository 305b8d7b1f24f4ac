// The media archive's originals, fetched through the resumable, verified download.
#pragma once

#include "core/api/api.h"
#include "core/history/history_files.h"

namespace dravik {

// Cancelling the archive's download cancels the transfer, which keeps its partial file for the next attempt.
OriginalDownloader resumableOriginals(std::shared_ptr<Api> api);

} // namespace dravik
