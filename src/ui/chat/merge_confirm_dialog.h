// The dialog "确认转发聊天记录" before a selection is forwarded: where it goes, how many messages, and the first
// few of them. It ends with true only when "确认转发" is pressed.
#pragma once

#include "ui/kit/dialog.h"

namespace dravik {

class MergeConfirmDialog : public Dialog {
    Q_OBJECT

public:
    static inline const QString kTitle = "确认转发聊天记录";
    static inline const QString kConfirmLabel = "确认转发";
    static constexpr int kLinesPerPreview = 2;

    MergeConfirmDialog(const QString &targetTitle, int count, const QStringList &previewLines, bool more,
                       QWidget *parent = nullptr);
};

} // namespace dravik
