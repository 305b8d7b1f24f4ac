// Remembers which secure-input prompts were offered, so that a prompt opens by itself only once in a session.
#pragma once

#include <QSet>
#include <QString>

#include <deque>

namespace dravik {

class SecurePrompts {
public:
    static constexpr qsizetype kMaxKeys = 500;

    // True only the first time for this generation, conversation and request.
    bool offer(qint64 generation, const QString &conversationId, const QString &requestId);
    // Forgets the prompt of that generation, so that it may open again.
    void retry(qint64 generation, const QString &conversationId, const QString &requestId);

private:
    static QString key(qint64 generation, const QString &conversationId, const QString &requestId);

    std::deque<QString> m_order;
    QSet<QString> m_keys;
};

} // namespace dravik
