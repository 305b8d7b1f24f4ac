/*
 * Offers a fixed list of emoji and splices one into a text by building a new TextEditing; the
 * value passed in stays unchanged.
 */
#include "core/text/emoji.h"

#include <algorithm>

namespace dravik {

const QStringList &emojiPalette()
{
    static const QStringList palette{
        "👍", "😂", "❤️",  "🎉", "😄", "😭", "🙏", "😊", "😍", "🤔", "😅", "😳", "😎", "😴", "🤗", "😇",
        "🥰", "😘", "😜", "🤣", "😢", "😡", "🤯", "🥳", "🤝", "👏", "💪", "🙌", "👌", "✌️",  "👀", "💯",
        "🔥", "✨", "🌹", "🎁", "☕", "🍺", "🍎", "🌞", "🌙", "⭐", "✅", "❌", "⚠️",  "❓", "💡", "📌",
    };
    return palette;
}

TextEditing insertEmojiAtSelection(const TextEditing &value, const QString &emoji)
{
    const auto length = value.text.size();
    auto start = length;
    auto end = length;
    if (value.selectionStart >= 0 && value.selectionEnd >= 0) {
        start = std::clamp<qsizetype>(value.selectionStart, 0, length);
        end = std::clamp<qsizetype>(value.selectionEnd, 0, length);
    }
    // A selection made backwards has its end before its start.
    const auto from = std::min(start, end);
    const auto to = std::max(start, end);
    // The composing range stays at -1, as old offsets need not fit the new text. Replacing 1 to 3
    // of "abcd" by "👍", two code units, gives "a👍d" with the caret at 3.
    TextEditing inserted;
    inserted.text = value.text.first(from) + emoji + value.text.sliced(to);
    inserted.selectionStart = from + emoji.size();
    inserted.selectionEnd = inserted.selectionStart;
    return inserted;
}

} // namespace dravik
