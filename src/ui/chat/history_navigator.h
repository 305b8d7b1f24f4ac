// Where the reader is in a conversation's history, and what the history navigator lists: the user's own messages of
// the window with their previews, which of them is at the reading position, and the marker of the collapsed strip.
// Holds no widgets, so that its choices are tested without one.
#pragma once

#include "core/records/message_record.h"

#include <QObject>

#include <optional>

namespace dravik {

class AppState;

class HistoryNavigator : public QObject {
    Q_OBJECT

public:
    struct Entry {
        MessageRecord message;
        QString preview;
    };

    // A preview is cut to this many characters, as the reader counts them.
    static constexpr int kPreviewLength = 120;
    // The collapsed strip has this many marks; the marker sits on one of them.
    static constexpr int kMarks = 7;

    explicit HistoryNavigator(AppState &state, QObject *parent = nullptr);

    void setMessages(const QList<MessageRecord> &messages);
    // The seq of the topmost message of which more than a pixel shows.
    void setPosition(qint64 seq);
    std::optional<qint64> position() const { return m_position; }

    const QList<Entry> &entries() const { return m_entries; }
    // The entries whose preview holds the filter, trimmed and in any case.
    QList<Entry> filtered(const QString &filter) const;
    // -1 without entries; the last entry before the reader has a position; else the last at or above it.
    int activeIndex() const;
    int markerPosition() const;

    static QString cutPreview(const QString &preview);

signals:
    void changed();

private:
    AppState &m_state;
    QList<Entry> m_entries;
    std::optional<qint64> m_position;
};

} // namespace dravik
