// The sheet "消息接收状态" for one of the user's messages: a line per member in the service's order, with the
// member's avatar and name and whether a device received it or an agent processed it.
#pragma once

#include "core/records/member_record.h"
#include "core/records/receipt_record.h"
#include "ui/kit/sheet.h"

namespace dravik {

class AppState;

// How far the receipt has got, in the words the sheet shows.
QString receiptStatus(const ReceiptRecord &receipt);

class ReceiptsSheet : public Sheet {
    Q_OBJECT

public:
    static inline const QString kTitle = "消息接收状态";
    static inline const QString kNote = "设备接收不等于已读；处理状态由 Agent 主动上报。";
    static inline const QString kProcessedPrefix = "Agent 已处理 · ";
    static inline const QString kReceivedText = "设备已接收";
    static inline const QString kUnconfirmedText = "未确认接收";
    static constexpr int kAvatarSize = 36;

    // The members are the conversation's, who the receipts name by id.
    ReceiptsSheet(AppState &state, const QList<ReceiptRecord> &receipts, const QList<MemberRecord> &members,
                  QWidget *parent = nullptr);
};

} // namespace dravik
