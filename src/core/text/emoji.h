// The emoji the chat's panel offers, and putting one into the text being edited.
#pragma once

#include <QString>
#include <QStringList>

namespace dravik {

// A text being edited. Offsets count UTF-16 code units; -1 means none.
struct TextEditing {
    QString text;
    qsizetype selectionStart = -1;
    qsizetype selectionEnd = -1;
    qsizetype composingStart = -1;
    qsizetype composingEnd = -1;

    friend bool operator==(const TextEditing &, const TextEditing &) = default;
};

// In the order the panel shows them.
const QStringList &emojiPalette();

// Replaces the selection by the emoji, or appends it when there is no selection, and puts the caret after it.
TextEditing insertEmojiAtSelection(const TextEditing &value, const QString &emoji);

} // namespace dravik
