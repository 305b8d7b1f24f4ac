/*
 * Lists the members of a conversation and, for a group, adds and removes them or lets the user
 * leave. A click starts a coroutine that checks rights and the busy flag, asks the user and sends
 * the write; adding and removing then load the list again, while leaving ends the page with true.
 * A session guard taken before a load, an add or a removal tells afterwards whether the answer
 * still concerns this page. update() sets the widgets from the members, the flags and the error
 * text, and showGroupMembers() opens the page and hands its result to the caller.
 */
#include "ui/admin/group_members_page.h"

#include "base/async.h"
#include "base/errors.h"
#include "core/admin/group_membership.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/admin/add_members_dialog.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/role_badge.h"
#include "ui/admin/tile_rows.h"
#include "ui/common/group_avatar.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 720;
constexpr int kHeaderAvatar = 56;
constexpr int kRowAvatar = 42;

// A direct conversation's place in the header, drawn as a group's avatar is without its pictures.
class PeoplePlaceholder : public QWidget {
public:
    explicit PeoplePlaceholder(int size)
        : m_size(size)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kPrimarySoft);
        painter.drawEllipse(QRectF(rect()));
        // A quarter of the size is left free on each side: at 56 the inset is 14 and the icon is
        // 28 wide. Dividing by 4.0 keeps the fraction for sizes that are not multiples of four.
        const qreal inset = m_size / 4.0;
        Icon("account-group").paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), theme::kPrimary);
    }

private:
    int m_size;
};

// Gives nameless members a word to stand for them, so that titles and questions never show a gap.
QString nameOf(const MemberRecord &member, const QString &fallback)
{
    return member.displayName().isEmpty() ? fallback : member.displayName();
}

} // namespace

// The base class reads the parameter for the title before the member initializer moves from it;
// the constructor's body must therefore use m_conversation and no longer the parameter.
GroupMembersPage::GroupMembersPage(AppState &state, ConversationRecord conversation, QWidget *parent)
    : Page(conversation.isGroup() ? "群聊设置" : "会话成员", parent)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_progress(new ProgressBar)
    , m_errorBanner(new Banner(Banner::Kind::Error))
    , m_title(new Label({}, theme::TextStyle::Title))
    , m_count(new Label({}, theme::TextStyle::Caption))
    , m_empty(new Label("暂无成员"))
    , m_add(new Button("添加成员", Button::Kind::Primary))
    , m_leave(new Button("退出群聊", Button::Kind::Danger))
    , m_ownerNote(noteLabel("群主不能退出群聊。当前版本不支持转让群主，如需退出请先由组织管理员处理。"))
{
    setObjectName("group-members-page");
    m_progress->setIndeterminate(true);
    m_errorBanner->setObjectName("group-members-error");
    m_errorBanner->setAction("重试");
    m_title->setObjectName("group-members-title");
    m_count->setObjectName("group-members-count");
    m_count->setColor(theme::kSecondaryText);
    m_empty->setObjectName("group-members-empty");
    m_empty->setColor(theme::kSecondaryText);
    m_add->setObjectName("add-members");
    m_leave->setObjectName("leave-group");
    m_ownerNote->setObjectName("group-owner-note");

    // Chosen once, here; update() does not change the header's picture.
    if (isGroup()) {
        m_avatarSlot = new GroupAvatar(state, m_conversation, kHeaderAvatar);
    } else {
        m_avatarSlot = new PeoplePlaceholder(kHeaderAvatar);
    }
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(theme::kGapLarge);
    headerRow->addWidget(m_avatarSlot);
    auto *names = new QVBoxLayout;
    names->setSpacing(theme::kGapSmall);
    names->addWidget(m_title);
    names->addWidget(m_count);
    headerRow->addLayout(names, 1);

    auto *rows = new Card;
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    m_rowsColumn->setSpacing(0);

    auto *body = new ManagedBody(kMaximumWidth, {}, ManagedBody::Scrolling::Pane);
    auto &column = body->column();
    column.addWidget(m_errorBanner);
    column.addWidget(header);
    column.addWidget(new Divider);
    column.addWidget(m_empty);
    column.addWidget(rows);
    column.addWidget(m_add, 0, Qt::AlignLeft);
    column.addWidget(m_leave, 0, Qt::AlignLeft);
    column.addWidget(m_ownerNote);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // The bar stands above the body instead of in its column, so that it does not scroll away with
    // a long list.
    pageColumn->addWidget(m_progress);
    pageColumn->addWidget(body, 1);
    setBody(page);
    if (auto *pane = body->findChild<QScrollArea *>())
        new PullToRefresh(*pane, [this] { return load(); });

    connect(m_errorBanner, &Banner::actionPressed, this, [this] { load(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addMembers(); });
    connect(m_leave, &QAbstractButton::clicked, this, [this] { leaveGroup(); });
    connect(&m_state, &AppState::changed, this, &GroupMembersPage::update);
    // m_loading starts as true, so this first pass shows the bar and holds back the text for an
    // empty list until load() has an answer.
    update();
    load();
}

bool GroupMembersPage::isOwner() const
{
    // The test for an empty owner matters: without it, a conversation with no owner would match a
    // state with no user id.
    return !m_conversation.ownerId().isEmpty() && m_conversation.ownerId() == m_state.userId();
}

bool GroupMembersPage::canManage() const
{
    const auto &user = m_state.user();
    // The user is tested before it is read, as there may be none. Being an administrator is not
    // enough by itself: the account must be human and the conversation a group.
    return isGroup() && user && user->isHuman() && (isOwner() || user->isAdmin());
}

// Reads the members anew. A failure sets only the error text and leaves the earlier list standing;
// a success replaces the list and clears the error. m_loading is only ever cleared here, so later
// loads run without the bar unless a write is under way.
Task<> GroupMembersPage::load()
{
    const auto session = m_state.guard();
    std::exception_ptr failure;
    QList<MemberRecord> members;
    try {
        members = co_await loadConversationMembers(session, m_conversation.id());
    } catch (...) {
        failure = std::current_exception();
    }
    // What another session's client answered belongs to nobody on this page.
    if (!session.current())
        co_return;
    if (failure) {
        m_error = errorText(failure);
    } else {
        // The answer may still name members the state knows as deleted; dropping them here keeps
        // them out of the rows and the count alike.
        members.removeIf([this](const MemberRecord &member) { return m_state.isMemberDeleted(member.id()); });
        m_members = std::move(members);
        m_error.clear();
    }
    m_loading = false;
    update();
}

Task<> GroupMembersPage::addMembers()
{
    Navigator *navigator = Navigator::of(this);
    if (m_busy || !navigator || !canManage())
        co_return;
    // Collected before the dialog opens, so the dialog works with the members as they were at that
    // moment.
    QSet<QString> present;
    for (const MemberRecord &member : m_members)
        present.insert(member.id());
    const QVariant chosen = co_await navigator->open(new AddMembersDialog(m_state, present));
    // An invalid result converts to an empty list, so a dialog closed without a choice ends here
    // as well.
    const QStringList ids = chosen.toStringList();
    if (ids.isEmpty())
        co_return;
    // Taken after the dialog, so that the guard stands for the session in which the adding starts
    // and not the one in which the dialog was opened.
    const auto session = m_state.guard();
    setBusy(true);
    QHash<QString, QString> names;
    for (const MemberRecord &member : m_state.members())
        names.insert(member.id(), nameOf(member, "成员"));
    const GroupAddOutcome outcome = co_await addGroupMembers(session, m_conversation.id(), ids, names);
    // Comes before the check of the session, so that the early return cannot leave the page
    // locked.
    setBusy(false);
    if (outcome.stopped || !session.current())
        co_return;
    // load() catches its own failures, so the picture is invalidated and the outcome told even if
    // the members could not be read again.
    co_await load();
    m_state.invalidateGroupAvatar(m_conversation.id());
    notify(outcome.notice());
}

// The member is taken by value because load() replaces the list it came from. The owner is refused
// here too, and not only by the hidden button.
Task<> GroupMembersPage::removeMember(MemberRecord member)
{
    if (m_busy || !canManage() || member.id() == m_conversation.ownerId())
        co_return;
    const QString name = nameOf(member, "该成员");
    const QString text =
        "确定将「" + name + "」移出群聊吗？\n\n这会将该成员移出群聊，所有成员都不再与其共享此群；不是仅在本机隐藏。";
    if (!co_await confirm(*this, "移除成员", text, {.confirmLabel = "移除", .destructive = true}))
        co_return;
    const auto session = m_state.guard();
    setBusy(true);
    try {
        co_await removeGroupMember(session, m_conversation.id(), member.id());
        // With the session gone, the list is not read again and no notice is shown; only the busy
        // flag is still cleared at the end.
        if (session.current()) {
            co_await load();
            m_state.invalidateGroupAvatar(m_conversation.id());
            notify("已将「" + name + "」移出群聊");
        }
    } catch (...) {
        // The failure is shown as a notice and not in the banner, whose button calls load() and
        // would not repeat the removal.
        if (session.current())
            notify(groupMemberError(std::current_exception()));
    }
    setBusy(false);
}

// canLeave() shuts out direct conversations and the group's owner, whatever the state of the
// button.
Task<> GroupMembersPage::leaveGroup()
{
    if (m_busy || !canLeave())
        co_return;
    const QString title = m_state.conversationOperations().conversationTitle(m_conversation);
    const QString text =
        "确定退出「" + title + "」吗？\n\n退出后将不再收到该群消息，需要群主或管理员重新添加才能加入。";
    if (!co_await confirm(*this, "退出群聊", text, {.confirmLabel = "退出", .destructive = true}))
        co_return;
    setBusy(true);
    try {
        co_await m_state.conversationOperations().leaveConversation(m_conversation.id());
    } catch (...) {
        // Only a failure clears the busy flag. After a success it stays set, so the buttons remain
        // disabled while the page closes.
        notify(groupMemberError(std::current_exception()));
        setBusy(false);
        co_return;
    }
    // showGroupMembers() turns this value into its own answer; ending the page in another way must
    // not yield true.
    finish(true);
}

void GroupMembersPage::notify(const QString &text)
{
    showError(*this, text);
}

void GroupMembersPage::setBusy(bool busy)
{
    m_busy = busy;
    update();
}

void GroupMembersPage::update()
{
    const bool manage = canManage();
    m_progress->setVisible(m_loading || m_busy);
    m_errorBanner->setText(m_error);
    m_errorBanner->setVisible(!m_error.isEmpty());
    m_title->setText(m_state.conversationOperations().conversationTitle(m_conversation));
    m_count->setText(QString::number(m_members.size()) + " 位成员");
    // Held back while loading, since an empty list then only means that no answer has come yet.
    m_empty->setVisible(!m_loading && m_members.isEmpty());
    m_add->setVisible(manage);
    m_add->setEnabled(!m_busy);
    // The button stays visible to the group's owner but disabled, and the note shown below gives
    // the reason.
    m_leave->setVisible(isGroup());
    m_leave->setEnabled(canLeave() && !m_busy);
    m_ownerNote->setVisible(isGroup() && isOwner());
    updateRows();
}

// Builds tiles only when keepRows() reports that the ids no longer match, and then refreshes the
// texts, badges and buttons of all rows, as names, roles and rights can change while the ids stay
// the same.
void GroupMembersPage::updateRows()
{
    QStringList ids;
    for (const MemberRecord &member : m_members)
        ids.append(member.id());
    if (!keepRows(m_rows, ids)) {
        for (const MemberRecord &member : m_members) {
            const QString id = member.id();
            auto *tile = new Tile;
            tile->setObjectName("group-member-" + id);
            tile->setLeading(new PersonAvatar(m_state, member, {.size = kRowAvatar}));
            auto *badge = new RoleBadge;
            tile->addTrailing(badge);
            auto *remove = new IconButton(Icon("account-remove", Icon::Shape::Outlined), "移除成员");
            remove->setObjectName("remove-member-" + id);
            tile->addTrailing(remove);
            // The handler keeps only the id and looks the member up at the click, so it passes on
            // the current record; an id no longer in the list does nothing.
            connect(remove, &QAbstractButton::clicked, this, [this, id] {
                for (const MemberRecord &each : m_members) {
                    if (each.id() == id)
                        removeMember(each);
                }
            });
            m_rowsColumn->addWidget(tile);
            m_rows.append({id, tile, badge, remove});
        }
    }
    const bool manage = canManage();
    // Row and member share an index, so m_rows must follow the order of m_members.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const MemberRecord &member = m_members.at(i);
        const Row &row = m_rows.at(i);
        row.tile->setTitle(nameOf(member, "成员"));
        const QString kind = member.isAgent() ? "数字员工" : "真人成员";
        row.tile->setSubtitle(kind + " · " + departmentLabel(m_state.departments(), member.departmentId()));
        // Only a group has an owner to speak of.
        if (isGroup() && member.id() == m_conversation.ownerId())
            row.badge->setRole(RoleBadge::Role::Owner);
        else
            row.badge->setRole(member.isAdmin() ? RoleBadge::Role::Admin : RoleBadge::Role::Member);
        // Neither the owner's row nor the user's own offers removal: an administrator who is not
        // the owner sees no button on those two, and leaves through the button below the list.
        row.remove->setVisible(manage && member.id() != m_conversation.ownerId() && member.id() != m_state.userId());
        // Where some rows can be removed, the others keep the button's room, so that the badges stand in one column.
        QSizePolicy policy = row.remove->sizePolicy();
        policy.setRetainSizeWhenHidden(manage);
        row.remove->setSizePolicy(policy);
        row.remove->setEnabled(!m_busy);
    }
    m_rowsColumn->parentWidget()->setVisible(!m_rows.isEmpty());
}

// Returns false at once when there is no navigator to push the page on.
Task<bool> showGroupMembers(QWidget &context, AppState *state, ConversationRecord conversation)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return false;
    // The record handed in may be older than the state's, so the listed one with the same id takes
    // its place; if none is listed, the given one is used.
    for (const ConversationRecord &listed : state->conversations()) {
        if (listed.id() == conversation.id())
            conversation = listed;
    }
    const QVariant result = co_await valueOr(navigator->push(new GroupMembersPage(*state, conversation)));
    // An invalid value converts to false, so only a page that ended with true counts as having
    // left.
    co_return result.toBool();
}

} // namespace dravik
