// Forwarding several messages of one conversation to another as one combined record, safe to repeat. Each selection
// keeps a journal in the store: its id is the message's client id, so the service drops a repeated forward, and the
// images re-uploaded because their service copy expired are recorded there, so a restart reuses them. An upload
// is marked as uncertain before it starts and carries a request id, so one whose answer was lost is found again
// through its receipt instead of being repeated.
//
// ConversationOperations holds it; AppState calls reset() when the session is released.
#pragma once

#include "base/async.h"
#include "core/records/message_record.h"

#include <QJsonObject>

namespace dravik {

class AppState;
class HistoryFiles;

class MergedForwards : public QObject {
public:
    static constexpr int kLargestSelection = 50;

    explicit MergedForwards(AppState &state);

    // The session's media archive, which holds the originals of images whose service copy has expired. Without one,
    // images are forwarded as the service has them.
    void setHistoryFiles(std::shared_ptr<HistoryFiles> files) { m_historyFiles = std::move(files); }

    // The service's reply. The same selection and target asked again while it runs share the one forward.
    Task<QJsonObject> forwardMerged(QString sourceConversationId, QString targetConversationId,
                                    QList<MessageRecord> messages);

    // The journal key of a selection, whose ids are in "seq" order.
    static QString journalKey(const QString &sourceConversationId, const QString &targetConversationId,
                              const QStringList &messageIds);
    static QString uploadRequestId(const QString &journalId, const QString &messageId);

    void reset();

private:
    struct Attempt;

    Task<QJsonObject> run(QString source, QString target, QList<MessageRecord> messages, QString key);
    // Uploads the archived original of an image whose service copy has expired, and records the copy.
    Task<> copyExpiredImage(std::shared_ptr<Attempt> attempt, std::shared_ptr<HistoryFiles> archive, QString messageId,
                            QJsonObject body);
    // Listed, and neither deleted nor hidden.
    bool usable(const QString &conversationId) const;
    // Fails when the session, either conversation's access or its listing changed since the attempt began.
    void check(const Attempt &attempt) const;

    AppState &m_state;
    std::shared_ptr<HistoryFiles> m_historyFiles;
    InFlightMap<QString, QJsonObject> m_running;
};

} // namespace dravik
