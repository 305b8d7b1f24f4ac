// Two small strips inside an open conversation. AgentActivityPanel lists what the conversation's agents are doing
// now, asking the service every 2 s and letting each entry lapse at the deadline the service set, measured on the
// local steady clock. AttachmentCapabilities lists, for each agent member, whether its host reported that it can
// read files and understand images, asked every 15 s. Both show nothing while they have nothing to show or while
// their conversation is no longer current, and drop any answer that belongs to an earlier start. A strip is a
// container that takes no room while its band is hidden, so that whoever places it may show or hide it too.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/records/member_record.h"
#include "ui/agents/secure_form_context.h"

#include <QHash>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace dravik {

class AppState;

// The guard and polling both strips share.
class ConversationStrip : public QWidget {
    Q_OBJECT

public:
    // A conversation of another id starts over, empty.
    void setConversation(const QString &conversationId);
    const QString &conversationId() const { return m_conversationId; }
    // Whether its band shows something now.
    bool showsBand() const;
    // Whether a read is on its way; a tick meanwhile reads nothing.
    bool polling() const { return m_polling; }

protected:
    ConversationStrip(AppState &state, QString conversationId, Duration interval, QWidget *parent);

    bool current() const;
    // Starts over: forgets what was shown, captures the session, and polls at once and then every interval.
    void reset();
    AppState &state() const { return m_state; }
    const std::shared_ptr<Api> &api() const { return m_context.api; }
    quint64 epoch() const { return m_epoch; }

    virtual void clear() = 0;
    virtual bool isEmpty() const = 0;
    virtual void tick() = 0;
    // Shows what is known, or nothing.
    virtual void render() = 0;
    void setBandShown(bool shown);
    void addRow(QWidget *row);

    QVBoxLayout *m_rows;
    bool m_polling = false;

private:
    AppState &m_state;
    QString m_conversationId;
    Duration m_interval;
    QWidget *m_band;
    QScrollArea *m_pane;
    SecureFormContext m_context;
    quint64 m_epoch = 0;
    Timer m_timer;
};

class AgentActivityPanel : public ConversationStrip {
    Q_OBJECT

public:
    static constexpr Duration kInterval = 2s;
    static constexpr Duration kLongestEntry = 60s;
    static constexpr int kMostHeight = 88;

    struct Entry {
        Duration deadline;
        QString name;
        QString phase;
    };

    AgentActivityPanel(AppState &state, QString conversationId, QWidget *parent = nullptr);
    ~AgentActivityPanel() override;

    // In the order they first came.
    QList<Entry> entries() const;

private:
    QStringList m_order;
    QHash<QString, Entry> m_entries;

    void clear() override;
    bool isEmpty() const override { return m_entries.isEmpty(); }
    void tick() override;
    void render() override;
    Task<> poll();
    void apply(const QJsonObject &json, Duration elapsed);
};

class AttachmentCapabilities : public ConversationStrip {
    Q_OBJECT

public:
    static constexpr Duration kInterval = 15s;
    static constexpr int kMostHeight = 100;

    AttachmentCapabilities(AppState &state, QString conversationId, QList<MemberRecord> members,
                           QWidget *parent = nullptr);
    ~AttachmentCapabilities() override;

    void setMembers(QList<MemberRecord> members);
    // One line per agent shown.
    QStringList lines() const;

private:
    struct Reported {
        QString fileRead;
        QString vision;
    };

    QList<MemberRecord> m_members;
    QHash<QString, Reported> m_reported;

    QList<MemberRecord> agents() const;
    void clear() override;
    bool isEmpty() const override { return m_reported.isEmpty(); }
    void tick() override { poll(); }
    void render() override;
    Task<> poll();
};

} // namespace dravik
