// The question before dropped files go out: where they go, what the conversation's agents can take, each file with
// its size, and what was left out of the drop and why.
#pragma once

#include "base/task.h"
#include "core/chat/attachment_sending.h"

class QWidget;

namespace dravik {

// True only when "发送文件" was pressed. `capabilities`, when given, is shown under the target and owned by the
// dialog from then on.
Task<bool> confirmDroppedFiles(QWidget &context, QWidget *capabilities, QString targetTitle,
                               QList<DroppedChatFile> accepted, QStringList rejected);

} // namespace dravik
