// The small answers the application state reads besides records: a read report's, device history's policy, and the
// device's push binding.
#pragma once

#include "base/record.h"

namespace dravik {

class ReadReply : public Record {
public:
    using Record::Record;

    // The read sequence the service keeps; the one that was sent when it names none.
    qint64 readSeq(qint64 sentSeq) const;
};

class HistoryPolicyReply : public Record {
public:
    using Record::Record;

    qint64 version() const;
    // Device history is on for version 1 only.
    bool offersDeviceHistory() const;
};

class PushBindingReply : public Record {
public:
    using Record::Record;

    // Empty when the device has none.
    QString bindingId() const;
};

} // namespace dravik
