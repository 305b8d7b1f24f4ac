// One feedback post with its replies, a field to reply, and for organization administrators a menu that moves the
// post between statuses. A reply that failed and is sent again with the same text keeps its client id, so it is
// never posted twice.
#pragma once

#include "base/task.h"
#include "core/forum/forum_records.h"
#include "core/forum/forum_requests.h"
#include "ui/kit/page.h"

#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class IconButton;
class Label;
class ScrollPane;
class Spinner;
class TextArea;

class ForumPostPage : public Page {
    Q_OBJECT

public:
    ForumPostPage(AppState &state, QString postId, QWidget *parent = nullptr);

    const std::optional<ForumPostRecord> &post() const { return m_post; }
    const QList<ForumReplyRecord> &replies() const { return m_replies; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    const std::optional<QString> &error() const { return m_error; }
    TextArea &replyField() const { return *m_field; }
    Button &sendButton() const { return *m_send; }
    IconButton &statusMenu() const { return *m_statusMenu; }

    Task<> load();
    Task<> sendReply();
    Task<> changeStatus(QString status);
    Task<> chooseStatus();

private:
    void updateNow();
    void showThread();

    AppState &m_state;
    QString m_postId;
    std::optional<ForumPostRecord> m_post;
    QList<ForumReplyRecord> m_replies;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_sending = false;
    ReplyIds m_replyIds;
    quint64 m_load = 0;

    IconButton *m_statusMenu;
    Spinner *m_spinner;
    Label *m_errorText;
    ScrollPane *m_scroll;
    QVBoxLayout *m_thread;
    TextArea *m_field;
    Button *m_send;
};

} // namespace dravik
