/*
 * Creates invitations for new colleagues, shows the text of the one just made, and lists and
 * revokes those already sent. create() and revoke() send their write and then call
 * loadInvitations() to read the list again. Each remembers the client and user it began with, and
 * unchanged() decides after the wait whether a successful answer may still be taken over; a load
 * counter also keeps an older load from overwriting a newer one. update() shows either the form or
 * the new invitation, depending on whether m_created is set, and authorityChanged() drops the held
 * data once the right to manage has gone.
 */
#include "ui/admin/human_invitation_page.h"

#include "base/clock.h"
#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "platform/clipboard.h"
#include "ui/admin/length_limit.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/tile_rows.h"
#include "ui/common/department_field.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 720;
constexpr int kIconSize = 56;
// Cuts the text of localText() after the minutes: "yyyy-MM-dd" takes 10 characters, the space 1
// and "HH:mm" 5, which makes 16.
constexpr qsizetype kMinuteTextLength = 16;

QString localText(const QDateTime &time)
{
    return time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
}

// The switch has no default, so a compiler can warn when a state is added. The waiting state
// leaves the switch for the return at its end, which also covers values outside the list.
QString stateText(HumanInvitationRecord::State state)
{
    switch (state) {
    case HumanInvitationRecord::State::Used:
        return "已使用";
    case HumanInvitationRecord::State::Revoked:
        return "已撤销";
    case HumanInvitationRecord::State::Expired:
        return "已过期";
    case HumanInvitationRecord::State::Waiting:
        break;
    }
    return "等待加入";
}

// The label is made without a parent; the column it is added to takes care of that, and update()
// hides it while there is no error.
Label *errorLine(const QString &name)
{
    auto *label = new Label;
    label->setObjectName(name);
    label->setWrapping(true);
    label->setColor(theme::kError);
    return label;
}

} // namespace

HumanInvitationPage::HumanInvitationPage(AppState &state, QWidget *parent)
    : Page("邀请真人同事", parent)
    , m_state(state)
    , m_scope(state)
    , m_body(new ManagedBody(kMaximumWidth, "仅当前组织管理员可管理邀请", ManagedBody::Scrolling::Pane))
    , m_refresh(new IconButton(Icon("refresh"), "刷新邀请"))
    , m_form(new QWidget)
    , m_name(new TextField("姓名或备注（选填）"))
    , m_create(new Button("生成真人邀请", Button::Kind::Primary))
    , m_oneTime(new QWidget)
    , m_expiry(new Label)
    , m_text(new TextArea({}, 3, 8))
    , m_createErrorLine(errorLine("invitation-create-error"))
    , m_progress(new ProgressBar)
    , m_listErrorLine(errorLine("invitation-list-error"))
    , m_empty(new Label("还没有发出真人邀请"))
    , m_rowsCard(new Card)
{
    setObjectName("human-invitation-page");
    m_refresh->setObjectName("invitation-refresh");
    addAction(m_refresh);
    m_name->setObjectName("invitation-name");
    m_name->setHint("例如：产品部新同事");
    m_create->setObjectName("invitation-create");
    // The callback keeps m_departmentId in step with the field, and create() reads only that
    // member.
    m_department = new DepartmentField({.departments = state.departments(),
                                        .value = {},
                                        .label = DepartmentField::kMemberLabel,
                                        .onChanged = [this](const QString &id) { m_departmentId = id; }});
    m_department->setObjectName("invitation-department");

    auto *formColumn = new QVBoxLayout(m_form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(theme::kGapMedium);
    formColumn->addWidget(noteLabel(
        "生成邀请后发给同事。同事在登录页选择「通过邀请加入」，粘贴邀请内容，自行设置登录账号、姓名和密码。"));
    formColumn->addWidget(withLengthLimit(m_name, kNameLength));
    formColumn->addWidget(m_department);
    formColumn->addWidget(noteLabel("邀请 24 小时内有效，仅可加入一位真人同事。"));
    formColumn->addWidget(m_create, 0, Qt::AlignLeft);

    m_oneTime->setObjectName("invitation-one-time");
    m_expiry->setObjectName("invitation-expiry");
    m_text->setObjectName("invitation-text");
    m_text->setReadOnly(true);
    auto *copy = new Button("复制真人邀请", Button::Kind::Primary);
    copy->setObjectName("invitation-copy");
    copy->setLeadingIcon(Icon("content-copy"));
    auto *done = new Button("完成", Button::Kind::Text);
    done->setObjectName("invitation-done");
    auto *oneTimeColumn = new QVBoxLayout(m_oneTime);
    oneTimeColumn->setContentsMargins(0, 0, 0, 0);
    oneTimeColumn->setSpacing(theme::kGapMedium);
    oneTimeColumn->addWidget(new Label("把完整内容发给同事", theme::TextStyle::Heading));
    oneTimeColumn->addWidget(m_expiry);
    oneTimeColumn->addWidget(noteLabel("邀请内容只在本页显示。关闭后不再保留，只有持有完整邀请内容的人可以加入。"));
    oneTimeColumn->addWidget(m_text);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(theme::kGap);
    actions->addWidget(copy);
    actions->addWidget(done);
    actions->addStretch();
    oneTimeColumn->addLayout(actions);

    m_progress->setIndeterminate(true);
    m_empty->setObjectName("invitations-empty");
    m_empty->setColor(theme::kSecondaryText);
    m_rowsColumn = new QVBoxLayout(m_rowsCard);
    m_rowsColumn->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    m_rowsColumn->setSpacing(0);

    auto &column = m_body->column();
    column.addWidget(new IconView(Icon("account-plus", Icon::Shape::Outlined), kIconSize), 0, Qt::AlignHCenter);
    column.addWidget(m_form);
    column.addWidget(m_oneTime);
    column.addWidget(m_createErrorLine);
    column.addWidget(new Divider);
    column.addWidget(new Label("已发邀请", theme::TextStyle::Title));
    column.addWidget(noteLabel("撤销只会阻止这份邀请继续使用，不影响已加入的同事。"));
    column.addWidget(m_progress);
    column.addWidget(m_listErrorLine);
    column.addWidget(m_empty);
    column.addWidget(m_rowsCard);
    setBody(m_body);

    connect(m_refresh, &QAbstractButton::clicked, this, [this] { loadInvitations(); });
    connect(m_create, &QAbstractButton::clicked, this, [this] { create(); });
    connect(copy, &QAbstractButton::clicked, this, [this] {
        // The invitation may have been dropped by a revocation or lost rights, and the platform
        // may offer no clipboard; in both cases nothing is copied and no success is reported.
        if (!m_created || !m_state.platform().clipboard)
            return;
        m_state.platform().clipboard->setText(m_created->invitationText().value_or(QString()));
        showError(*this, QString("真人邀请已复制"));
    });
    // Closes the page without a result. The invitation text lives in this page's members, so it
    // goes with the page.
    connect(done, &QAbstractButton::clicked, this, [this] { finish(); });
    connect(&m_state, &AppState::changed, this, &HumanInvitationPage::authorityChanged);
    update();
    loadInvitations();
}

QList<Tile *> HumanInvitationPage::rows() const
{
    return tilesOf(m_rows);
}

// All three must hold: a new client counts as a change even for the same user, another user even
// with the same client, and lost rights even when both are the same.
bool HumanInvitationPage::unchanged(const std::shared_ptr<Api> &api, const QString &userId) const
{
    return m_state.api() == api && m_state.userId() == userId && m_scope.canManage();
}

// Sends the form and keeps the reply for display. The client and user are noted before the wait,
// to be compared with those present when the answer comes.
Task<> HumanInvitationPage::create()
{
    const auto api = m_state.api();
    const QString userId = m_state.userId();
    if (m_creating || !m_scope.canManage() || !api)
        co_return;
    // Set before the first wait, so that a second click cannot create a second invitation.
    m_creating = true;
    m_createError.clear();
    update();
    // The name is sent even when empty, as it is optional in the form, while the department is
    // left out altogether when none is chosen.
    OrderedJson body{{"display_name", m_name->text().trimmed()}, {"expires_in_hours", kValidityHours}};
    if (!m_departmentId.isEmpty())
        body.set("department_id", m_departmentId);
    try {
        const HumanInvitationRecord reply(co_await api->request("POST", ApiPath("human-invitations"), body));
        if (unchanged(api, userId)) {
            // Shown before the list is loaded, so that the text does not wait for a second
            // request. A failure of that load is caught there and appears in the list's error
            // line, not in the one for creating.
            m_created = reply;
            update();
            co_await loadInvitations();
        }
    } catch (...) {
        m_createError = errorText(std::current_exception());
    }
    // Reached on success and failure alike, so that the form can be used again.
    m_creating = false;
    update();
}

Task<> HumanInvitationPage::loadInvitations()
{
    const auto api = m_state.api();
    const QString userId = m_state.userId();
    if (!api || !m_scope.canManage())
        co_return;
    // Each load takes the next number and may write only while it is still the latest. If load 4
    // is running when load 5 starts, the answer to 4 finds the counter at 5 and leaves the list,
    // the error and the loading flag to load 5.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_listError.clear();
    update();
    try {
        auto invitations = co_await api->list<HumanInvitationRecord>(ApiPath("human-invitations"));
        // Besides being the latest, the load must still belong to the same client and user with
        // the right to manage; otherwise the answer is dropped without an error.
        if (generation == m_loadGeneration && unchanged(api, userId))
            m_invitations = std::move(invitations);
    } catch (...) {
        if (generation == m_loadGeneration && m_scope.canManage())
            m_listError = errorText(std::current_exception());
    }
    // An overtaken load must not end the progress bar of the one that replaced it.
    if (generation == m_loadGeneration)
        m_loading = false;
    update();
}

// Guards are kept per id: several invitations can be revoked at the same time, but the same one
// not twice. The record is taken by value, as the list it came from may be replaced during the
// wait.
Task<> HumanInvitationPage::revoke(HumanInvitationRecord record)
{
    const QString id = record.id();
    const auto api = m_state.api();
    const QString userId = m_state.userId();
    if (!api || !m_scope.canManage() || m_revoking.contains(id))
        co_return;
    m_revoking.insert(id);
    m_listError.clear();
    update();
    try {
        co_await api->request("DELETE", ApiPath("human-invitations") / id);
        if (unchanged(api, userId)) {
            // When the invitation on display is the one revoked, its text must go too; update()
            // then clears the text area and brings back the form.
            if (m_created && m_created->id() == id)
                m_created.reset();
            update();
            co_await loadInvitations();
        }
    } catch (...) {
        m_listError = errorText(std::current_exception());
    }
    // Removed after either outcome, so that a failed attempt can be repeated.
    m_revoking.remove(id);
    update();
}

// Runs on every change of the state, but drops data only when the right to manage is missing;
// otherwise it just redraws.
void HumanInvitationPage::authorityChanged()
{
    if (!m_scope.canManage()) {
        // Makes loads still under way outdated, so that a late answer cannot fill the list cleared
        // below.
        ++m_loadGeneration;
        m_created.reset();
        m_invitations.clear();
    }
    update();
}

void HumanInvitationPage::update()
{
    const bool manageable = m_scope.canManage();
    m_body->setManageable(manageable);
    m_refresh->setEnabled(!m_loading);
    m_form->setVisible(!m_created);
    m_name->setEnabled(!m_creating);
    m_department->setEnabled(!m_creating);
    m_create->setLabel(m_creating ? "正在生成…" : "生成真人邀请");
    m_create->setEnabled(!m_creating);
    m_oneTime->setVisible(m_created.has_value());
    if (m_created) {
        const auto expiry = m_created->expiresAt();
        m_expiry->setText("有效期至 " + (expiry ? localText(*expiry) : QString("未知")));
        const QString text = m_created->invitationText().value_or(QString());
        // Written only when it differs, so that a redraw for another reason does not disturb a
        // selection the user has made in the text.
        if (m_text->text() != text)
            m_text->setText(text);
    } else if (!m_text->text().isEmpty()) {
        // Hiding the area is not enough: without this line the last invitation's text would stay
        // in the widget after m_created is gone.
        m_text->setText({});
    }
    m_createErrorLine->setText(m_createError);
    m_createErrorLine->setVisible(!m_createError.isEmpty());
    m_progress->setVisible(m_loading);
    m_listErrorLine->setText(m_listError);
    m_listErrorLine->setVisible(!m_listError.isEmpty());
    // Shown only after a load without an error, since a failed load does not prove that no
    // invitations were sent.
    m_empty->setVisible(!m_loading && m_listError.isEmpty() && m_invitations.isEmpty());
    updateRows();
}

// Tiles are built again only when keepRows() finds that the ids have changed; the loop after that
// sets texts and buttons in any case, since states change with time and with revocations.
void HumanInvitationPage::updateRows()
{
    QStringList ids;
    for (const HumanInvitationRecord &invitation : m_invitations)
        ids.append(invitation.id());
    if (!keepRows(m_rows, ids)) {
        for (const QString &id : ids) {
            auto *tile = new Tile;
            tile->setObjectName("invitation-" + id);
            tile->setLeading(new IconView(Icon("email-outline")));
            auto *revoke = new Button("撤销", Button::Kind::Text);
            revoke->setObjectName("invitation-revoke-" + id);
            revoke->setDense(true);
            tile->addTrailing(revoke);
            connect(revoke, &QAbstractButton::clicked, this, [this, id] {
                for (const HumanInvitationRecord &invitation : m_invitations) {
                    // The button's local name hides the method inside the handler, hence the call
                    // through this. The record is looked up by id at the click, so the current one
                    // is passed on.
                    if (invitation.id() == id)
                        this->revoke(invitation);
                }
            });
            m_rowsColumn->addWidget(tile);
            m_rows.append({id, tile, revoke});
        }
    }
    // Read once, so that all rows are judged against the same moment.
    const QDateTime present = now();
    // Relies on m_rows having the length and order of m_invitations, since both are read by the
    // same index.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const HumanInvitationRecord &invitation = m_invitations.at(i);
        const Row &row = m_rows.at(i);
        const auto state = invitation.state(present);
        QString subtitle = stateText(state);
        if (const auto expiry = invitation.expiresAt())
            subtitle += " · " + localText(*expiry).left(kMinuteTextLength);
        row.tile->setTitle(invitation.displayName().isEmpty() ? QString("真人同事邀请") : invitation.displayName());
        row.tile->setSubtitle(subtitle);
        // Expired invitations keep the button just as waiting ones do; only used and already
        // revoked ones lose it.
        const bool revocable =
            state != HumanInvitationRecord::State::Used && state != HumanInvitationRecord::State::Revoked;
        // Taken from the set of running revocations, so a tile built anew during the request still
        // shows the disabled button with its waiting text.
        const bool revoking = m_revoking.contains(invitation.id());
        row.revoke->setVisible(revocable);
        row.revoke->setLabel(revoking ? "撤销中…" : "撤销");
        row.revoke->setEnabled(!revoking);
    }
    m_rowsCard->setVisible(!m_rows.isEmpty());
}

} // namespace dravik
