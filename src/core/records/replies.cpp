/*
 * Reads single values from small JSON replies, with the sent sequence as the fallback for a read
 * report.
 */
#include "core/records/replies.h"

namespace dravik {

namespace {

constexpr qint64 kDeviceHistoryVersion = 1;

} // namespace

qint64 ReadReply::readSeq(qint64 sentSeq) const
{
    return optionalInteger("read_seq").value_or(sentSeq);
}

qint64 HistoryPolicyReply::version() const
{
    return integer("version");
}

bool HistoryPolicyReply::offersDeviceHistory() const
{
    const auto found = value("version");
    // Compared as a number: 1 and 1.0 match, 1.5 and the text "1" do not.
    return found.isDouble() && found.toDouble() == double(kDeviceHistoryVersion);
}

QString PushBindingReply::bindingId() const
{
    return text("binding_id");
}

} // namespace dravik
