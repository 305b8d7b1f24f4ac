/*
 * Shows one post with its replies and lets the user answer it or change its status. load() fetches
 * the thread into m_post and m_replies, and showThread() rebuilds the widgets from them, while
 * updateNow() switches visibility and the send button. sendReply() and changeStatus() write to the
 * service and then call load(), so the page shows what the service returns and not a local guess.
 * m_load lets the latest of several loads win.
 */
#include "ui/forum/forum_post_page.h"

#include "base/errors.h"
#include "core/state/app_state.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kReplyFewestLines = 1;
constexpr int kReplyMostLines = 5;

Label *text(const QString &content, theme::TextStyle style = theme::TextStyle::Body, const QColor &color = theme::kText)
{
    auto *label = new Label(content, style);
    label->setColor(color);
    label->setWrapping(true);
    return label;
}

// Text the reader may select and copy, shown literally.
Label *selectable(const QString &content)
{
    Label *label = text(content);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

ForumPostPage::ForumPostPage(AppState &state, QString postId, QWidget *parent)
    : Page("论坛帖子", parent)
    , m_state(state)
    , m_postId(std::move(postId))
    , m_statusMenu(new IconButton(Icon("tag-outline"), "修改状态"))
    , m_spinner(new Spinner)
    , m_errorText(text({}, theme::TextStyle::Body, theme::kSecondaryText))
    , m_scroll(new ScrollPane)
    , m_thread(nullptr)
    , m_field(new TextArea({}, kReplyFewestLines, kReplyMostLines))
    , m_send(new Button("发送"))
{
    setObjectName("forum-post-page");
    m_statusMenu->setObjectName("forum-status-menu");
    m_errorText->setObjectName("forum-post-error");
    m_errorText->setAlignment(Qt::AlignCenter);
    m_field->setObjectName("forum-reply");
    m_field->setHint("回复帖子");
    m_send->setObjectName("forum-send");
    addAction(m_statusMenu);

    auto *threadContent = new QWidget;
    // The layout needs its content widget first, which is why the initializer list leaves m_thread
    // null. It must be set before load() runs, as showThread() fills it.
    m_thread = new QVBoxLayout(threadContent);
    m_thread->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    m_thread->setSpacing(theme::kGapMedium);
    m_scroll->setWidget(threadContent);

    auto *composer = new QWidget;
    auto *composerRow = new QHBoxLayout(composer);
    composerRow->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGapLarge);
    composerRow->setSpacing(theme::kGap);
    composerRow->addWidget(m_field, 1);
    composerRow->addWidget(m_send, 0, Qt::AlignBottom);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    column->addWidget(m_errorText, 1);
    column->addWidget(m_scroll, 1);
    column->addWidget(new Divider);
    column->addWidget(composer);
    setBody(body);

    connect(m_send, &QAbstractButton::clicked, this, [this] { sendReply(); });
    connect(m_statusMenu, &QAbstractButton::clicked, this, [this] { chooseStatus(); });
    // Administrator rights are read from the state in updateNow(), so a change there shows or
    // hides the status menu without a new fetch.
    connect(&m_state, &AppState::changed, this, &ForumPostPage::updateNow);
    updateNow();
    // Loading starts with construction, so a page needs no show event to fetch its post.
    load();
}

Task<> ForumPostPage::load()
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    const quint64 load = ++m_load;
    try {
        const ForumThreadReply thread = co_await forumThread(session.apiPointer(), m_postId);
        // A reply and a status change each reload; the one asked for last shows, and only in its own session.
        if (load != m_load || !session.current())
            co_return;
        m_post = thread.post();
        m_replies = thread.replies();
        m_error.reset();
        // Must follow the assignments above: showThread() reads m_post without checking that it
        // holds a value.
        showThread();
    } catch (const std::exception &failure) {
        // The same check as on success, since the failure of an overtaken load must not replace
        // the result of a later one.
        if (load != m_load || !session.current())
            co_return;
        m_error = errorText(failure);
    }
    // Set to false here and nowhere back to true, so the spinner belongs to the time before the
    // first result; reloads after a reply or a status change run without it.
    m_loading = false;
    updateNow();
}

void ForumPostPage::showThread()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_thread->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ForumPostRecord &post = *m_post;
    auto *title = text(post.title(), theme::TextStyle::Heading);
    title->setObjectName("forum-post-title");
    m_thread->addWidget(title);
    m_thread->addWidget(
        text(QStringList{post.authorName(), forumStatusLabel(post.status()), shortTime(post.createdAt())}.join(" · "),
             theme::TextStyle::Caption, theme::kSecondaryText));
    m_thread->addWidget(new Divider);
    auto *body = selectable(post.body());
    body->setObjectName("forum-post-body");
    m_thread->addWidget(body);
    m_thread->addWidget(new Divider);
    // Counted from the replies received, not from the post's own reply count, so the number agrees
    // with the cards below it.
    auto *count = text(QString::number(m_replies.size()) + " 条回复", theme::TextStyle::BodyStrong);
    count->setObjectName("forum-reply-count");
    m_thread->addWidget(count);
    for (const ForumReplyRecord &reply : std::as_const(m_replies)) {
        auto *card = new Card;
        card->setObjectName("forum-reply-card");
        card->setOutlined(true);
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(theme::kGapSmall);
        lines->addWidget(text(reply.authorName() + " · " + shortTime(reply.createdAt()), theme::TextStyle::Caption,
                              theme::kSecondaryText));
        auto *replyBody = selectable(reply.body());
        replyBody->setObjectName("forum-reply-body");
        lines->addWidget(replyBody);
        m_thread->addWidget(card);
    }
    // Takes up the spare height, so that a short thread stays at the top and its cards are not
    // pulled apart.
    m_thread->addStretch();
}

void ForumPostPage::updateNow()
{
    const bool hasPost = m_post.has_value();
    m_statusMenu->setVisible(hasPost && m_state.isOrganizationAdmin());
    m_spinner->setVisible(m_loading && !hasPost);
    // Once the post has been shown, a later failure leaves it as it was.
    m_errorText->setText(m_error.value_or(QString()));
    // Before a post has arrived, spinner and error text exclude each other through m_loading. With
    // a post on screen neither is shown.
    m_errorText->setVisible(!hasPost && !m_loading && m_error.has_value());
    m_scroll->setVisible(hasPost);
    m_send->setEnabled(!m_sending);
}

Task<> ForumPostPage::sendReply()
{
    // Trimmed before the check, so a reply of spaces or line breaks counts as empty. The trimmed
    // text is also what is sent and what the client id is tied to.
    const QString body = m_field->text().trimmed();
    // m_sending is tested here as well as in updateNow(), because this method is public and can be
    // called without the button.
    if (body.isEmpty() || m_sending)
        co_return;
    m_sending = true;
    updateNow();
    try {
        co_await replyToForumPost(m_state.api(), m_postId, m_replyIds.idFor(body), body);
        // Order matters: the id is marked as sent and the field cleared after the request has
        // succeeded. If it throws, both steps are skipped, so the text stays in the field and can
        // be sent again under its id.
        m_replyIds.sent(body);
        m_field->setText({});
        // load() catches its own errors, so a failed refresh is not reported as a failed reply.
        co_await load();
    } catch (const std::exception &failure) {
        showError(*this, failure);
    }
    // Reached after success and failure alike; without it the send button would stay disabled.
    m_sending = false;
    updateNow();
}

Task<> ForumPostPage::chooseStatus()
{
    QList<MenuItem> items;
    for (const QString &status : kForumStatuses)
        items.append(
            {.value = status, .text = forumStatusLabel(status), .checked = m_post && m_post->status() == status});
    // Closing the menu without a choice gives no value, and then nothing is sent.
    const auto chosen = co_await openMenuBelow(*m_statusMenu, items);
    if (chosen)
        co_await changeStatus(*chosen);
}

// The status is taken by value so that it lives in the coroutine across both waits. If the request
// fails, the reload is skipped and the page keeps the status it showed.
Task<> ForumPostPage::changeStatus(QString status)
{
    try {
        co_await setForumPostStatus(m_state.api(), m_postId, status);
        co_await load();
    } catch (const std::exception &failure) {
        showError(*this, failure);
    }
}

} // namespace dravik
