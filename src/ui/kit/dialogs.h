// The standard dialogs, awaited where they are needed: `if (co_await confirm(*this, ...))`. Each opens on the
// navigator that shows `context`; without one, it ends at once as cancelled.
#pragma once

#include "base/task.h"
#include "ui/kit/menu.h"

#include <QString>

#include <functional>

#include <optional>

namespace dravik {

struct ConfirmOptions {
    QString confirmLabel = "确定";
    QString cancelLabel = "取消";
    // The confirming button is red, for what can't be undone.
    bool destructive = false;
    bool closesOnClickOutside = true;
    // Run when the confirming button is pressed, with the dialog busy. The dialog closes once it succeeds; when it
    // fails, its error shows in the dialog, which stays open for another try or for cancelling.
    std::function<Task<>()> action = {};
    // What the confirming button reads while the action runs, such as "正在删除…"; else it turns its ring.
    QString busyLabel = {};
};

// True only when the confirming button was pressed (and its action succeeded).
Task<bool> confirm(QWidget &context, QString title, QString text, ConfirmOptions options = {});

struct AskTextOptions {
    QString hint = {};
    QString initial = {};
    bool multiline = false;
};

// The field's text, trimmed at both ends, when "确定" is pressed (it may be empty); nothing when the dialog is
// cancelled or dismissed. Enter confirms nothing: in one line it does nothing, in several it starts a new line.
Task<std::optional<QString>> askText(QWidget &context, QString title, AskTextOptions options = {});

// The value of the chosen item, or nothing.
Task<std::optional<QString>> openMenu(QWidget &context, QPoint globalPosition, QList<MenuItem> items);
// The menu opens below the anchor, such as the button that opens it, with the header above its items if one is given.
Task<std::optional<QString>> openMenuBelow(QWidget &anchor, QList<MenuItem> items, QWidget *header = nullptr);
// The choices of a field, in a list below it and as wide as it.
Task<std::optional<QString>> openChoicesBelow(QWidget &field, QList<MenuItem> items);

} // namespace dravik
