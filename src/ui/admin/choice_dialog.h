// A dialog that offers a list of choices and ends with the value of the one chosen, or nothing when it is
// dismissed; the manager choosers of digital employees are such dialogs.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "ui/kit/dialog.h"
#include "ui/kit/menu.h"

#include <optional>

namespace dravik {

class ChoiceDialog : public Dialog {
    Q_OBJECT

public:
    static constexpr int kListHeight = 320;

    // Each row is named "choice-" and its index.
    ChoiceDialog(const QString &title, const QList<MenuItem> &choices, QWidget *parent = nullptr);
};

Task<std::optional<QString>> chooseOne(QWidget &context, QString title, QList<MenuItem> choices);

// "仅由原组织管理员管理" (the empty id), then every human member in the state's order.
QList<MenuItem> managerChoices(const QList<MemberRecord> &members);

} // namespace dravik
