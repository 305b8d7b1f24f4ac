// How far one member's devices have got with a message: received by a device, and processed by an agent once it
// says so.
#pragma once

#include "base/record.h"

namespace dravik {

class ReceiptRecord : public Record {
public:
    using Record::Record;

    QString userId() const;
    bool received() const;
    // Set once an agent has reported that it processed the message; any text counts as reported.
    std::optional<QString> processedAt() const;
};

} // namespace dravik
