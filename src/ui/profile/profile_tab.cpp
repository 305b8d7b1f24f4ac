/*
 * Builds the user's tab once as a header and a column of tiles, then keeps it in step with the app
 * state by rewriting texts, icons and visibility. addHeader(), addEntries() and connectEntries()
 * have to run in that order and before updateNow(): the first two fix the order on screen, and the
 * later steps look tiles up by key or labels by object name. Clicks open pages through push() or
 * start the actions for the cache folder, recent calls, updates and logout. setAvailableUpdate()
 * brings in an update from outside.
 */
#include "ui/profile/profile_tab.h"

#include "core/api/api.h"
#include "core/media/attachment_downloads.h"
#include "core/shell/installed_version.h"
#include "core/shell/window_close.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "ui/admin/management_console_entry.h"
#include "ui/admin/organizations_page.h"
#include "ui/agents/connection_authorization_page.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/display_text.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/sheet.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"
#include "ui/profile/avatar_editor.h"
#include "ui/profile/notification_settings_page.h"
#include "ui/profile/profile_editor.h"
#include "ui/update/release_notes_page.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kHeaderAvatarSize = 64;
constexpr int kHeaderPadding = 4;
constexpr int kSmallSpinnerSize = 18;

// The header's avatar as a button: it paints nothing itself, the avatar inside it is what is seen and clicked.
class AvatarButton : public QAbstractButton {
public:
    explicit AvatarButton(PersonAvatar *avatar)
    {
        setObjectName("profile-avatar");
        setToolTip("更换头像");
        setAccessibleName("更换头像");
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(avatar);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

// An entry that only informs: it neither lights up under the pointer nor takes the focus on its way.
void setPassive(Tile *tile, bool passive)
{
    // Works in both directions, because updateNow() makes the organization entry passive or active
    // again as the user changes.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, passive);
    tile->setFocusPolicy(passive ? Qt::NoFocus : Qt::StrongFocus);
}

Label *headerLine(theme::TextStyle style, const QColor &color, const QString &name)
{
    // The text starts empty; updateNow() finds the label by `name` and fills it.
    auto *label = new Label({}, style);
    label->setColor(color);
    label->setObjectName(name);
    return label;
}

} // namespace

// The widgets made in the initializer list have no parent until addHeader() and addEntries() put
// them into the layout. `windowClose` may be null, which hides the entry for it.
ProfileTab::ProfileTab(AppState &state, WindowCloseController *windowClose, OpenCall openCall, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_windowClose(windowClose)
    , m_openCall(std::move(openCall))
    , m_column(nullptr)
    , m_avatar(new PersonAvatar(state, state.user(), {.size = kHeaderAvatarSize}))
    , m_header(new Card)
    , m_cacheMark(new IconView(Icon("open-in-new")))
    , m_cacheSpinner(new Spinner(kSmallSpinnerSize))
    , m_updateNow(new Button("立即更新", Button::Kind::Text))
{
    setObjectName("profile-tab");
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGapLarge);
    m_column->setSpacing(0);
    addHeader();
    addEntries();
    connectEntries();

    auto *scroll = new ScrollPane(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(&m_state, &AppState::changed, this, &ProfileTab::updateNow);
    // The signal only reports later changes, so the first filling is done by hand.
    updateNow();
}

void ProfileTab::addHeader()
{
    m_header->setObjectName("profile-header");
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    headerRow->setSpacing(theme::kGapLarge);
    auto *avatarButton = new AvatarButton(m_avatar);
    headerRow->addWidget(avatarButton);
    auto *names = new QVBoxLayout;
    names->setSpacing(theme::kGapSmall);
    names->addStretch();
    names->addWidget(headerLine(theme::TextStyle::Heading, theme::kText, "profile-name"));
    names->addWidget(headerLine(theme::TextStyle::Body, theme::kSecondaryText, "profile-username"));
    names->addStretch();
    headerRow->addLayout(names, 1);
    m_column->addWidget(m_header);
    m_column->addSpacing(theme::kGapMedium);
    connect(avatarButton, &QAbstractButton::clicked, this, [this] { push(new AvatarEditor(m_state)); });
}

// In the order the tab shows them; which of them show is for updateNow().
void ProfileTab::addEntries()
{
    addEntry("avatar", "account-circle-outline", "我的头像", "选择照片或恢复默认头像");
    addEntry("profile", "account-edit-outline", "编辑资料", "修改自己的姓名");
    addEntry("password", "lock-outline", "修改密码");
    addEntry("organization", "domain", "我的组织");
    // Goes into the column without a key, so entry() does not find it and updateNow() leaves it
    // alone.
    m_console = new ManagementConsoleEntry(m_state);
    m_column->addWidget(m_console);
    addEntry("server", "server-network", "服务地址");
    Tile *cacheEntry =
        addEntry("cache", "folder-outline", "打开本地缓存目录", "在系统文件管理器中查看本机聊天缓存和已下载文件");
    // Both are added once and updateNow() shows one at a time: the spinner while the folder is
    // being opened, the mark otherwise.
    cacheEntry->addTrailing(m_cacheMark);
    cacheEntry->addTrailing(m_cacheSpinner);
    addEntry("notifications", "bell-outline", "消息通知", "查看通知权限、推送条件与消息提醒");
    addEntry("close-window", "window-close", "关闭窗口设置", "选择最小化到托盘或直接退出");
    addEntry("connection", "lan-connect", "已连接", "消息持久保存，恢复连接后自动补齐");
    addEntry("recent-calls", "phone-outline", "最近通话");
    addEntry("connections", "shield-key-outline", "连接与授权");
    addEntry("push-problem", "bell-alert-outline", "后台推送未就绪");
    Tile *update = addEntry("client-update", "update", "版本更新");
    m_updateNow->setObjectName("profile-update-now");
    m_updateNow->setDense(true);
    update->addTrailing(m_updateNow);
    m_column->addSpacing(theme::kGap);
    m_column->addWidget(new Divider);
    m_column->addSpacing(theme::kGap);
    Tile *logoutEntry = addEntry("logout", "logout", "退出登录");
    // Without a name, findChild() returns the first label it finds in the tile, so this line
    // depends on how Tile arranges its labels.
    logoutEntry->findChild<Label *>()->setColor(theme::kError);
    if (auto *icon = qobject_cast<IconView *>(logoutEntry->leading()))
        icon->setColor(theme::kError);
    m_column->addSpacing(theme::kGapLarge);
    auto *footer = new Label("数字员工通信 · 沐栾科技", theme::TextStyle::Caption);
    footer->setColor(theme::kSecondaryText);
    footer->setAlignment(Qt::AlignHCenter);
    footer->setObjectName("profile-footer");
    m_column->addWidget(footer);
    m_column->addStretch();
    // Of these, only client-update has its arrow changed later, when an update becomes available
    // or is withdrawn.
    for (const char *key : {"avatar", "profile", "password", "notifications", "close-window", "recent-calls",
                            "connections", "client-update"})
        setArrow(entry(key), true);
    // No arrow icon is made by this call; it only sets the plain cursor, until updateNow() finds a
    // human user.
    setArrow(entry("organization"), false);
    // These three have no click handler in connectEntries(), so they must not look or behave like
    // buttons.
    for (const char *key : {"server", "connection", "push-problem"})
        setPassive(entry(key), true);
}

void ProfileTab::connectEntries()
{
    connect(entry("avatar"), &Tile::clicked, this, [this] { push(new AvatarEditor(m_state)); });
    connect(entry("profile"), &Tile::clicked, this,
            [this] { push(new ProfileEditor(m_state, ProfileEditor::Form::Name)); });
    connect(entry("password"), &Tile::clicked, this,
            [this] { push(new ProfileEditor(m_state, ProfileEditor::Form::Password)); });
    connect(entry("organization"), &Tile::clicked, this, [this] {
        // The user is tested at the moment of the click as well, in addition to the tile being
        // passive for a user who is not human.
        if (m_state.user() && m_state.user()->isHuman())
            push(new OrganizationsPage(m_state));
    });
    connect(entry("cache"), &Tile::clicked, this, [this] { openCacheDirectory(); });
    connect(entry("notifications"), &Tile::clicked, this, [this] { push(new NotificationSettingsPage(m_state)); });
    connect(entry("close-window"), &Tile::clicked, this, [this] {
        // The pointer is tested on the click because the entry's visibility is only brought up to
        // date by updateNow().
        if (m_windowClose)
            m_windowClose->changePreference();
    });
    connect(entry("recent-calls"), &Tile::clicked, this, [this] { recentCalls(); });
    connect(entry("connections"), &Tile::clicked, this, [this] { push(new ConnectionAuthorizationPage(m_state)); });
    connect(entry("client-update"), &Tile::clicked, this, [this] { openClientUpdate(); });
    connect(m_updateNow, &QAbstractButton::clicked, this, [this] { openClientUpdate(); });
    connect(entry("logout"), &Tile::clicked, this, [this] { logout(); });
}

// The key serves twice: "cache" gives the object name "profile-cache" and is what entry() looks
// up. Tiles are appended to the column, so the order of the calls is the order on screen. Adding a
// key a second time would replace the first tile in the map while both stayed in the column.
Tile *ProfileTab::addEntry(const QString &key, const QString &icon, const QString &title, const QString &subtitle)
{
    auto *tile = new Tile(title, subtitle);
    tile->setObjectName("profile-" + key);
    tile->setLeading(new IconView(Icon(icon)));
    m_entries.insert(key, tile);
    m_column->addWidget(tile);
    return tile;
}

Tile *ProfileTab::entry(const QString &key) const
{
    // An unknown key gives null, and the callers use the result untested, so a key passed here
    // must have been added by addEntries() before.
    return m_entries.value(key);
}

void ProfileTab::setArrow(Tile *tile, bool arrow)
{
    // The icon is made the first time a tile wants an arrow and is only shown or hidden after
    // that, so the repeated calls from updateNow() add no second one.
    IconView *view = m_arrows.value(tile);
    if (!view && arrow) {
        view = new IconView(Icon("chevron-right"));
        tile->addTrailing(view);
        m_arrows.insert(tile, view);
    }
    if (view)
        view->setVisible(arrow);
    tile->setCursor(arrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Can run at any time after construction, also with nobody signed in: a missing user, organization
// or API gives empty texts instead of being dereferenced.
void ProfileTab::updateNow()
{
    const auto &user = m_state.user();
    // A missing user counts as not human, which hides the password and notification entries and
    // makes the organization entry passive.
    const bool human = user && user->isHuman();
    m_avatar->setMember(user);
    findChild<Label *>("profile-name")->setText(user ? user->displayName() : QString());
    findChild<Label *>("profile-username")->setText("@" + (user ? user->username() : QString()));

    entry("password")->setVisible(human);
    const auto &organization = m_state.organization();
    entry("organization")->setSubtitle("当前组织：" + (organization ? organization->name() : QString()));
    // Arrow and passive state are opposites here and have to change together; otherwise the tile
    // would show an arrow but ignore clicks.
    setArrow(entry("organization"), human);
    setPassive(entry("organization"), !human);
    entry("server")->setSubtitle(m_state.api() ? m_state.api()->server() : QString());
    entry("cache")->setVisible(m_state.canOpenLocalCacheDirectory());
    entry("cache")->setEnabled(!m_openingCacheDirectory);
    m_cacheMark->setVisible(!m_openingCacheDirectory);
    m_cacheSpinner->setVisible(m_openingCacheDirectory);
    entry("notifications")->setVisible(human);
    entry("close-window")->setVisible(!m_windowClose.isNull());

    Tile *connection = entry("connection");
    const bool connected = m_state.syncConnected();
    connection->setTitle(connected ? "已连接" : "正在重新连接");
    if (auto *icon = qobject_cast<IconView *>(connection->leading())) {
        icon->setIcon(Icon(connected ? "lan-connect" : "lan-disconnect"));
        icon->setColor(connected ? theme::kPrimary : theme::kSecondaryText);
    }

    const auto &pushError = m_state.callTracker().pushError();
    entry("push-problem")->setVisible(pushError.has_value());
    entry("push-problem")->setSubtitle(pushError.value_or(QString()));
    // With "1.4" available, the subtitle names it beside the installed version, the icon is
    // highlighted, and the update button takes the place of the arrow. With none, the subtitle
    // points to the release notes and the arrow is back.
    Tile *update = entry("client-update");
    if (m_availableUpdate)
        update->setSubtitle("发现新版本 " + *m_availableUpdate + " · 当前 " + kInstalledVersion);
    else
        update->setSubtitle(QString("当前 ") + kInstalledVersion + " · 查看更新日志");
    if (auto *icon = qobject_cast<IconView *>(update->leading()))
        icon->setColor(m_availableUpdate ? theme::kPrimary : theme::kSecondaryText);
    m_updateNow->setVisible(m_availableUpdate.has_value());
    setArrow(update, !m_availableUpdate);
}

void ProfileTab::setAvailableUpdate(std::optional<QString> version, std::function<Task<>()> runUpdate)
{
    // Version and action are replaced together, so the tile can't offer one version and run the
    // action of another. An empty version withdraws the offer.
    m_availableUpdate = std::move(version);
    m_runUpdate = std::move(runUpdate);
    updateNow();
}

Task<> ProfileTab::openClientUpdate()
{
    // Reached from both the tile and its button. If either the version or the action is missing,
    // the release notes open instead.
    if (m_availableUpdate && m_runUpdate) {
        co_await settled(m_runUpdate());
        co_return;
    }
    co_await push(new ReleaseNotesPage(m_state));
}

// Takes charge of `page`, so callers can pass a new page without keeping a pointer to it.
Task<> ProfileTab::push(Entry *page)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        // The callers make the page without a parent, so with no navigator to take it, it would
        // leak.
        delete page;
        co_return;
    }
    co_await settled(navigator->push(page));
}

Task<> ProfileTab::openCacheDirectory()
{
    if (m_openingCacheDirectory)
        co_return;
    // Set before the wait, so a second click returns above. updateNow() then disables the tile and
    // shows the spinner.
    m_openingCacheDirectory = true;
    updateNow();
    try {
        co_await m_state.attachments().openLocalCacheDirectory();
    } catch (const std::exception &error) {
        showError(*this, error);
    }
    // The catch ends a failure here, so the flag is cleared after success and after failure alike,
    // and the entry can be used again.
    m_openingCacheDirectory = false;
    updateNow();
}

Task<> ProfileTab::recentCalls()
{
    // Looked up before the sheet is built, so without a navigator there is nothing to clean up.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *sheet = new Sheet("最近通话");
    sheet->setObjectName("recent-calls");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A copy that lasts over the wait: the sheet answers with an index into this list, which would
    // point at another call if the list changed while the sheet was open. With no calls the sheet
    // opens without rows.
    const QList<CallRecord> calls = m_state.calls();
    for (qsizetype index = 0; index < calls.size(); ++index) {
        const CallRecord &call = calls.at(index);
        auto *row = new Tile(statusLabel(call.state()), shortTime(call.createdAtText()));
        row->setObjectName("recent-call");
        row->setLeading(new IconView(Icon("phone")));
        // The index is captured by value, so the third row finishes the sheet with 2. The sheet is
        // the connection's context, which ends the connection when the sheet is deleted.
        connect(row, &Tile::clicked, sheet, [sheet, index] { sheet->finish(int(index)); });
        column->addWidget(row);
    }
    sheet->setContent(content);
    const QVariant chosen = co_await navigator->open(sheet);
    // isValid() tells a sheet closed without a choice from row 0, as toInt() gives 0 for both.
    if (chosen.isValid() && m_openCall)
        co_await m_openCall(calls.at(chosen.toInt()));
}

Task<> ProfileTab::logout()
{
    // What logging out leaves on this device depends on whether history files are in use, so the
    // question says which of the two applies.
    const QString text = m_state.historyFiles() ? "退出后本机聊天记录和已下载的文件会保留，再次登录此账号可继续使用。"
                                                : "本机聊天缓存会清除，服务器消息会保留。";
    // Nothing has been changed up to this point, so declining leaves the session as it was.
    if (!co_await confirm(*this, "退出登录？", text, {.confirmLabel = "退出", .destructive = true}))
        co_return;
    co_await settled(m_state.logout());
}

} // namespace dravik
