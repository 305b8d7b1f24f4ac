#include "core/history/history_sync_error.h"

namespace dravik {

HistorySyncError::HistorySyncError(QString code)
    : Error("设备暂不可用，请保持两端在线后重试（" + code + "）")
    , m_code(std::move(code))
{
}

} // namespace dravik
