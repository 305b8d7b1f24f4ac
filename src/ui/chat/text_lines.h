// Where the lines of a plain text break at a width, and where each line sits: the text's paragraphs wrapped as a
// message's text wraps, without shaping anything for drawing. Breaking a text of a megabyte takes a second or more,
// so it may run off the UI thread, given a font that no other thread uses at the same time (see unsharedFont).
#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <atomic>
#include <limits>

namespace dravik {

struct TextLine {
    // In the whole text's UTF-16 units; a line never holds the line break that ends its paragraph.
    qsizetype start = 0;
    qsizetype length = 0;
    qreal top = 0;
    qreal height = 0;
    bool rightToLeft = false;
};

class TextLines {
public:
    struct Limits {
        // Breaking stops after this many lines: enough for the start of a text shown while the rest is measured.
        qsizetype lines = std::numeric_limits<qsizetype>::max();
        // Set by another thread when the lines are no longer wanted; breaking then stops early.
        const std::atomic_bool *cancelled = nullptr;
    };

    static TextLines breakText(const QString &text, const QFont &font, qreal width, Limits limits);
    // Splits the text between paragraphs into about this many parts, which may be broken one apart from the other.
    static QStringList parts(const QString &text, qsizetype count);
    // Adds the lines of the next part, which starts this far into the whole text, under these.
    void append(const TextLines &next, qsizetype start);

    const QList<TextLine> &lines() const { return m_lines; }
    qreal height() const { return m_height; }
    // The width of the longest paragraph unwrapped; for one that wrapped, the sum of its lines' widths, which is
    // a little less than its own since the spaces at breaks don't count.
    qreal naturalWidth() const { return m_naturalWidth; }
    bool wrapped() const { return m_wrapped; }
    // False when a limit ended the breaking before the end of the text.
    bool complete() const { return m_complete; }
    // The index of the line at a height inside the text, the first or last line above or below it.
    qsizetype lineAt(qreal y) const;

private:
    QList<TextLine> m_lines;
    qreal m_height = 0;
    qreal m_naturalWidth = 0;
    bool m_wrapped = false;
    bool m_complete = true;
};

// A copy of the font with its own private data. Copies of a QFont share data that caches font engines for the
// thread that last used it, so a font used by two threads at once must not be a plain copy.
QFont unsharedFont(const QFont &font);

} // namespace dravik
