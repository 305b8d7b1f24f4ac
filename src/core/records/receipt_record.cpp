/*
 * Reads a receipt's JSON by key; the processing time stays a text and is not parsed.
 */
#include "core/records/receipt_record.h"

namespace dravik {

QString ReceiptRecord::userId() const
{
    return text("user_id");
}

bool ReceiptRecord::received() const
{
    return flag("received");
}

std::optional<QString> ReceiptRecord::processedAt() const
{
    return optionalText("processed_at");
}

} // namespace dravik
