/*
 * Builds the notification page once and lets updateNow() refresh its texts and visible parts, on
 * changes of the app state and at both ends of a load. load() has the call tracker set up its
 * notification state if there is no current one, keeps what it finds the first time, and refreshes
 * the kept state while it is usable. usable() guards the reads of that state; once a kept state
 * stops being usable, the stale note shows.
 */
#include "ui/profile/notification_settings_page.h"

#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/message_notifications.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"
#include "ui/profile/page_column.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kContentWidth = 560;

Label *note(const QString &text, theme::TextStyle style, const QColor &color)
{
    auto *label = new Label(text, style);
    label->setColor(color);
    label->setWrapping(true);
    return label;
}

} // namespace

NotificationSettingsPage::NotificationSettingsPage(AppState &state, QWidget *parent)
    : Page("消息通知", parent)
    , m_state(state)
    , m_refresh(new IconButton(Icon("refresh"), "刷新通知状态"))
    , m_progress(new ProgressBar)
    , m_unread(nullptr)
    , m_errorLine(note({}, theme::TextStyle::Body, theme::kError))
    , m_stale(note("登录或组织已变更，请返回后重新打开通知设置", theme::TextStyle::Body, theme::kError))
{
    setObjectName("notification-settings");
    m_refresh->setObjectName("notification-refresh");
    m_errorLine->setObjectName("notification-error");
    m_stale->setObjectName("notification-stale");
    m_progress->setIndeterminate(true);
    addAction(m_refresh);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, theme::kGapLarge, 0, theme::kGapLarge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(m_progress);
    auto *unread = new Tile({}, "系统权限关闭时，消息仍会同步并保留应用内未读。");
    // updateNow() finds the tile by this name to write the count into its title, so both places
    // must use the same one.
    unread->setObjectName("notification-unread");
    unread->setLeading(new IconView(Icon("message-badge-outline")));
    column->addWidget(unread);
    auto *push = new Tile("后台消息推送", "当前平台使用应用内未读提示");
    push->setObjectName("notification-push");
    push->setLeading(new IconView(Icon("cloud-off-outline")));
    column->addWidget(push);
    // The notes line up with the tiles' text, not with their edges.
    auto *notes = new QVBoxLayout;
    notes->setContentsMargins(Tile::kHorizontalPadding, 0, Tile::kHorizontalPadding, 0);
    notes->setSpacing(theme::kGapMedium);
    notes->addWidget(
        note("已读状态暂仅在本机生效，其他设备的通知不会自动清除。后台提醒可能延迟，关闭提醒前已发出的通知仍可能到达。",
             theme::TextStyle::Caption, theme::kSecondaryText));
    notes->addWidget(m_errorLine);
    notes->addWidget(m_stale);
    column->addLayout(notes);
    column->addStretch();

    // The body has to be in place before the first updateNow(), which searches the page's children
    // for the unread tile.
    setBody(centredColumn(content, kContentWidth));

    connect(m_refresh, &QAbstractButton::clicked, this, [this] { load(); });
    connect(&m_state, &AppState::changed, this, &NotificationSettingsPage::updateNow);
    updateNow();
    load();
}

bool NotificationSettingsPage::usable() const
{
    // The pointer turns null when the state is deleted; current() covers one that still exists but
    // has ended.
    return m_notifications && m_notifications->current();
}

QString NotificationSettingsPage::errorLine() const
{
    // isHidden() reads the label's own flag, so the answer also holds while the page itself is not
    // on screen, where isVisible() would be false.
    return m_errorLine->isHidden() ? QString() : m_errorLine->text();
}

bool NotificationSettingsPage::showsStale() const
{
    return !m_stale->isHidden();
}

Task<> NotificationSettingsPage::load()
{
    if (m_loading)
        co_return;
    m_loading = true;
    m_error.reset();
    updateNow();
    try {
        // Initialization can put another state in place, so the tracker is asked again below
        // instead of using `present`.
        MessageNotifications *present = m_state.callTracker().notifications();
        if (!present || !present->current())
            co_await m_state.callTracker().initializeNotifications();
        // exchange() returns the old flag, so only the first load to get here takes a state, even
        // if it is null. When initialization throws, the flag is still false and the next load can
        // take one.
        if (!std::exchange(m_took, true)) {
            m_notifications = m_state.callTracker().notifications();
            m_tookState = !m_notifications.isNull();
        }
        if (usable())
            co_await m_notifications->refresh();
    } catch (const std::exception &) {
        m_error = "无法读取通知状态，请重试";
    }
    m_loading = false;
    updateNow();
}

void NotificationSettingsPage::updateNow()
{
    m_refresh->setEnabled(!m_loading);
    m_progress->setVisible(m_loading);
    findChild<Tile *>("notification-unread")->setTitle("应用内未读 " + QString::number(m_state.totalUnread()));
    // A failed load comes before the kept state's own error, which is read only while that state
    // is usable.
    std::optional<QString> error = m_error;
    if (!error && usable())
        error = m_notifications->error();
    m_errorLine->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value() && !error->isEmpty());
    // Taken once, a state that has gone (disposed and deleted, or of another session) stays gone for this page.
    m_stale->setVisible(m_tookState && !usable());
}

} // namespace dravik
