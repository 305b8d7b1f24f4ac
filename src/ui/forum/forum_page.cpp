/*
 * Fetches the forum posts for the chosen status and shows them as tiles. The first show, a chip, a
 * pull, a retry, a session change and the return from a post lead to load(), which asks the
 * service with m_filter and stores posts or error. updateNow() then derives what is visible from
 * m_posts, m_error and m_loading. The counter m_load marks overtaken loads, and followSession()
 * compares the session noted by the last load with the present one.
 */
#include "ui/forum/forum_page.h"

#include "base/errors.h"
#include "base/ids.h"
#include "core/forum/forum_requests.h"
#include "core/state/app_state.h"
#include "ui/forum/forum_post_page.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/display_text.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/tile_list.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kSubtitleLines = 2;
constexpr int kFloatingMargin = 24;

QVariant rowData(const ForumRow &row, int role)
{
    const ForumPostRecord &post = row.post;
    switch (role) {
    // Both roles share this branch, so an untitled post gets the same placeholder on screen and in
    // assistive technology.
    case TileRole::Title:
    case Qt::AccessibleTextRole: {
        const QString title = post.title();
        return title.isEmpty() ? "未命名" : title;
    }
    case TileRole::Subtitle:
        return QStringList{post.authorName(), shortTime(post.createdAt()), forumStatusLabel(post.status()),
                           QString::number(post.replyCount()) + " 条回复"}
            .join(" · ");
    default:
        return {};
    }
}

} // namespace

ForumPage::ForumPage(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_banner(new Banner(Banner::Kind::Error))
    , m_spinner(new Spinner)
    , m_empty(new EmptyState(Icon("forum", Icon::Shape::Outlined), "论坛还没有内容",
                             "在这里查看组织内的讨论，或发布一个问题"))
    , m_list(new TileList)
    , m_model(new RecordListModel<ForumRow>(rowData, this))
    , m_write(new Button("发帖"))
{
    setObjectName("forum-page");
    m_banner->setObjectName("forum-error");
    m_banner->setAction("重试");
    m_empty->setObjectName("forum-empty");
    m_list->setObjectName("forum-posts");
    m_list->setModel(m_model);
    m_list->setSubtitleLines(kSubtitleLines);
    m_write->setObjectName("forum-write");
    m_write->setLeadingIcon(Icon("pencil"));
    // The button is in no layout: it floats over the list, and resizeEvent() gives it its place.
    m_write->setParent(this);

    auto *chipRow = new QWidget;
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGap);
    chips->setSpacing(theme::kGap);
    const std::pair<QString, QString> filters[] = {
        {"", "全部"}, {"open", "待处理"}, {"in_progress", "处理中"}, {"resolved", "已解决"}, {"closed", "已关闭"}};
    for (const auto &[status, label] : filters) {
        auto *chip = new Chip(label);
        chip->setObjectName("forum-filter");
        // updateNow() compares this property with m_filter to check the chip, so it must be the
        // same string that the click passes to choose().
        chip->setProperty("status", status);
        connect(chip, &QAbstractButton::clicked, this, [this, status] { choose(status); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Read after the loop, because the row's size hint has to include the chips.
    chipScroll->setFixedHeight(chipRow->sizeHint().height());
    chipScroll->viewport()->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(chipScroll);
    column->addWidget(m_banner);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    column->addWidget(m_list, 1);

    new PullToRefresh(*m_list, [this] { return load(); });
    connect(m_banner, &Banner::actionPressed, this, [this] { load(); });
    connect(m_list, &TileList::chosen, this,
            [this](const QModelIndex &index) { openPost(m_model->row(index.row()).id); });
    connect(m_write, &QAbstractButton::clicked, this, [this] { createPost(); });
    connect(&m_state, &AppState::changed, this, &ForumPage::followSession);
    // m_loading starts as true, so this first pass shows the spinner and not the empty state
    // before anything has been asked for.
    updateNow();
}

// Another session or organization has its own board: the old posts go, and the new board loads once shown.
void ForumPage::followSession()
{
    // An Api that is gone locks to null and so differs from a live one. The same holds when the
    // first load found no Api and noted nothing: the next one counts as new and gets loaded.
    const bool sameSession = m_state.sessionGeneration() == m_loadedGeneration && m_state.api() == m_loadedApi.lock();
    if (!m_loadedOnce || sameSession || m_state.switchingOrganization())
        return;
    // Counted here as well as in load(), because load() returns before its own count when there is
    // no Api, and an answer still on its way must not fill the cleared list.
    ++m_load;
    m_posts.clear();
    m_error.reset();
    updateNow();
    load();
}

void ForumPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange hands back the old value: the first show sees false and loads, later shows see
    // true and keep the posts.
    if (!std::exchange(m_loadedOnce, true))
        load();
}

void ForumPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_write->sizeHint();
    // Anchors the button to the bottom right corner. On a 400 by 700 page, a 96 by 40 button lands
    // at x = 400 - 96 - 24 = 280 and y = 700 - 40 - 24 = 636.
    m_write->setGeometry(width() - size.width() - kFloatingMargin, height() - size.height() - kFloatingMargin,
                         size.width(), size.height());
    // The list fills the same area, so the button has to be lifted above it.
    m_write->raise();
}

void ForumPage::choose(const QString &status)
{
    m_filter = status;
    load();
}

// Loads may overlap when filters are chosen quickly; only the latest one is shown, so the list always belongs to
// the chosen filter.
Task<> ForumPage::load()
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    if (!session.apiPointer())
        co_return;
    const quint64 load = ++m_load;
    // Noted before the wait, so that a state change during the fetch is compared with the session
    // being loaded and does not start a second load.
    m_loadedGeneration = session.generation();
    m_loadedApi = session.apiPointer();
    m_loading = true;
    updateNow();
    std::optional<QList<ForumPostRecord>> posts;
    std::optional<QString> error;
    try {
        posts = co_await listForumPosts(session.apiPointer(), m_filter);
    } catch (const std::exception &failure) {
        // Kept in a local until the check below, so that an overtaken load reports its failure as
        // little as its posts.
        error = errorText(failure);
    }
    // A later load, or another session's board, has taken over.
    if (load != m_load || !session.current())
        co_return;
    // A failure leaves m_posts alone: posts already on screen stay, with the banner above them.
    if (posts) {
        m_posts = *posts;
        m_error.reset();
    } else {
        m_error = error;
    }
    // An overtaken load returns before this line and so cannot end the spinner of the load that
    // replaced it.
    m_loading = false;
    updateNow();
}

void ForumPage::updateNow()
{
    for (Chip *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("status").toString() == m_filter);
    m_banner->setVisible(m_error.has_value());
    m_banner->setText(m_error.value_or(QString()));
    // Exactly one of spinner, empty state and list is visible. A reload with posts on screen keeps
    // the list and shows no spinner.
    const bool empty = m_posts.isEmpty();
    m_spinner->setVisible(empty && m_loading);
    m_empty->setVisible(empty && !m_loading);
    m_list->setVisible(!empty);
    QList<ForumRow> rows;
    for (const ForumPostRecord &post : std::as_const(m_posts))
        rows.append({post.id(), post});
    replaceRows(*m_list, *m_model, rows);
}

Task<> ForumPage::createPost()
{
    const auto title = co_await askText(*this, "论坛标题");
    if (!title || title->isEmpty())
        co_return;
    const auto body = co_await askText(*this, "详细内容",
                                       {.hint = "描述问题、建议或需要讨论的事项（Markdown 可用）", .multiline = true});
    if (!body || body->isEmpty())
        co_return;
    try {
        co_await createForumPost(m_state.api(), newUuid(), *title, *body);
    } catch (const std::exception &failure) {
        showError(*this, failure);
        co_return;
    }
    // Reached after a successful post. The new entry comes from the service with the reload, under
    // the current filter, and is not inserted by hand.
    co_await load();
}

// The id is taken by value because the coroutine outlives the tap, and the row it came from may be
// replaced while the post page is open.
Task<> ForumPage::openPost(QString postId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await settled(navigator->push(new ForumPostPage(m_state, postId)));
    // Runs once the post page has been left, since a reply or a new status there changes the
    // tile's subtitle.
    co_await load();
}

} // namespace dravik
