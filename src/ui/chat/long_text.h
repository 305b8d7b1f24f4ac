// A long plain text, whose lines are broken once at each width and of which only the lines in view are shaped for
// drawing. A text too long to break while the window waits is broken off the UI thread: until the lines for a width
// arrive, it answers with those of the nearest width it knows, or at first with its start alone, and says when they
// have arrived.
#pragma once

#include "base/task.h"
#include "ui/chat/text_lines.h"

#include <QCache>
#include <QObject>
#include <QTextLayout>

#include <map>
#include <memory>
#include <optional>

class QPainter;

namespace dravik {

class LongText : public QObject {
    Q_OBJECT

public:
    // Longer texts, in UTF-16 units, are broken in the background.
    static constexpr qsizetype kLongestLaidOutAtOnce = 3'000;

    LongText(QString text, const QFont &font, QObject *parent = nullptr);
    ~LongText() override;

    const QString &text() const { return m_text; }
    // The width of the longest paragraph; until the text is laid out, that of its start.
    int naturalWidth() const { return m_naturalWidth; }
    // Whether lines are being broken in the background for a width that was asked for.
    bool layingOut() const { return m_layingOut; }
    // The text's height at the width; when it is not known yet, that of the lines that stand in, while the lines
    // for the width are broken in the background.
    int heightForWidth(int width);
    // The height at the natural width, without asking for any lines: until they are known there, that of the start.
    int naturalHeight() const;
    // The position nearest the point, as a document's: 0 is before the first character.
    int positionAt(int width, QPoint point);
    // Draws the lines that meet the clip, with the characters between the positions marked.
    void draw(QPainter &painter, int width, const QRect &clip, const QColor &color, std::pair<int, int> marked);

signals:
    // The lines for a width have arrived, or the natural width proved other than thought, so sizes and what is drawn
    // may have changed.
    void laidOut();

private:
    using Lines = std::shared_ptr<const TextLines>;

    int textWidth(int width) const;
    // The lines for the width, or those that stand in for them.
    Lines linesAt(int width);
    Lines standIn(int key);
    void want(int key);
    std::optional<int> nextWanted();
    Task<> layOutWanted();
    void keep(int width, Lines lines);
    QTextLayout &lineLayout(const Lines &lines, qsizetype index, int key);

    QString m_text;
    // Only the UI thread uses this one; each background layout gets a copy of its own.
    QFont m_font;
    int m_naturalWidth = 0;
    int m_startHeight = 0;
    // The lines by text width, the latest few.
    std::map<int, Lines> m_laidOut;
    QList<int> m_latest;
    std::map<int, Lines> m_starts;
    std::optional<int> m_wanted;
    bool m_wantsNatural = false;
    bool m_layingOut = false;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    // The shaped lines last drawn, of these lines at this width.
    Lines m_drawn;
    int m_drawnWidth = 0;
    QCache<qsizetype, QTextLayout> m_shaped;
};

} // namespace dravik
