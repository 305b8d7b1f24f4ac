// Another online device of the same user, as the service lists them for device history.
#pragma once

#include "base/record.h"

namespace dravik {

class HistoryDeviceRecord : public Record {
public:
    using Record::Record;

    // None when the service sent no text.
    std::optional<QString> deviceId() const { return optionalText("device_id"); }
    std::optional<QString> name() const { return optionalText("name"); }
};

} // namespace dravik
