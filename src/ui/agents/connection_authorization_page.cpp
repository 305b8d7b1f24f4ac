/*
 * Shows the records held by a ConnectionDesk as cards, one list per tab, and turns presses into
 * calls on that desk. The desk's changed signal drives sync, which updates the busy, retry and
 * error widgets and passes each tab to showRecords. Card buttons come from actionButton, which
 * registers them in m_actions so that sync can disable them together while the desk is busy.
 * Actions that need more input await a dialog first and then check that the desk is still current
 * before they write.
 */
#include "ui/agents/connection_authorization_page.h"

#include "base/clock.h"
#include "base/time.h"
#include "core/agents/connection_desk.h"
#include "core/state/app_state.h"
#include "ui/agents/connection_dialogs.h"
#include "ui/agents/flow_row.h"
#include "ui/agents/mail_automation_dialog.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tabs.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace dravik {

namespace {

const QString kConnectionNote = "本机清理与服务商撤销分别记录；停用不能撤回已经发生的操作。";

// Turns the wheel's turns into sideways scrolling, for a row that only scrolls sideways.
class SidewaysWheel : public QObject {
public:
    using QObject::QObject;

protected:
    // The parent must be the QScrollArea whose viewport is watched, as the cast below is
    // unchecked. A usual mouse reports 120 units per notch, negative when turned towards the user:
    // from value 200, one such notch gives 200 - (-120) = 320, which moves the row on to later
    // tabs. Returning true keeps the event from the area's own handling.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *area = static_cast<QScrollArea *>(parent());
        auto *bar = area->horizontalScrollBar();
        bar->setValue(bar->value() - static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
};

// Nine labels need more room than a narrow window has: they scroll sideways rather than shrink, and the chosen one
// is brought into view.
QScrollArea *sideways(TabBar *content)
{
    // The area is resizable and would squeeze the bar to the viewport's width; this minimum makes
    // it overflow and scroll instead. The size hints are read once, so the tabs must be added
    // before this call.
    content->setMinimumWidth(content->sizeHint().width());
    auto *area = new QScrollArea;
    area->viewport()->installEventFilter(new SidewaysWheel(area));
    QObject::connect(content, &TabBar::chosen, area,
                     [area, content](int index) { area->ensureWidgetVisible(content->tab(index)); });
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFixedHeight(content->sizeHint().height());
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QWidget *rowOf(const QList<Button *> &buttons)
{
    auto *row = new QWidget;
    auto *flow = new FlowRow(row, theme::kGap);
    for (Button *button : buttons)
        flow->addWidget(button);
    return row;
}

} // namespace

ConnectionAuthorizationPage::ConnectionAuthorizationPage(AppState &state, QWidget *parent)
    : Page("连接与授权", parent)
    , m_state(state)
    , m_desk(new ConnectionDesk(state, this))
    , m_contact(new IconButton(Icon("account-plus-outline"), "申请跨组织员工联系人"))
    , m_refresh(new IconButton(Icon("refresh"), "刷新"))
    , m_tabs(new TabBar)
    , m_progress(new ProgressBar)
    , m_retry(new Button("重试同一操作", Button::Kind::Secondary))
    , m_error(new Label({}, theme::TextStyle::Body))
    , m_stack(new QStackedWidget)
{
    setObjectName("connection-authorization-page");
    m_contact->setObjectName("connections-request-contact");
    m_refresh->setObjectName("connections-refresh");
    addAction(m_contact);
    addAction(m_refresh);
    const auto &user = state.user();
    // Judged once, when the page is built. For anyone but a human admin m_pair stays null, which
    // sync allows for.
    if (user && user->kind() == "human" && user->role() == "admin") {
        m_pair = new IconButton(Icon("link-plus"), "配对设备");
        m_pair->setObjectName("connections-pair");
        addAction(m_pair);
        connect(m_pair, &QAbstractButton::clicked, this, [this] { pair(); });
    }
    connect(m_contact, &QAbstractButton::clicked, this, [this] { requestContact(); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_desk->load(); });
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_desk->retry(); });
    connect(m_desk, &ConnectionDesk::changed, this, [this] { sync(); });
    connect(m_desk, &ConnectionDesk::noticed, this, [this](const QString &text) { showError(*this, text); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs->setObjectName("connections-tabs");
    for (const auto &tab : connectionTabs())
        m_tabs->addTab(tab.label);
    m_tabs->setCurrent(0);
    column->addWidget(sideways(m_tabs));
    m_progress->setObjectName("connections-progress");
    m_progress->setIndeterminate(true);
    column->addWidget(m_progress);

    auto *notices = new QVBoxLayout;
    notices->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, 0);
    notices->setSpacing(theme::kGap);
    m_retry->setObjectName("connections-retry");
    notices->addWidget(m_retry, 0, Qt::AlignLeft);
    m_error->setObjectName("connections-error");
    m_error->setWrapping(true);
    m_error->setColor(theme::kError);
    notices->addWidget(m_error);
    column->addLayout(notices);

    m_stack->setObjectName("connections-views");
    for (const auto &tab : connectionTabs()) {
        auto *content = new QWidget;
        TabView view;
        view.column = new QVBoxLayout(content);
        view.column->setContentsMargins(theme::kGapLarge, theme::kGapMedium, theme::kGapLarge, theme::kGapLarge);
        view.column->setSpacing(theme::kGapMedium);
        view.empty = new Label("暂无记录", theme::TextStyle::Body);
        view.empty->setColor(theme::kSecondaryText);
        view.empty->setAlignment(Qt::AlignCenter);
        view.column->addWidget(view.empty);
        // The stretch keeps a few cards at the top. Cards are later inserted from index 0, so the
        // empty label and this stretch stay below them.
        view.column->addStretch(1);
        auto *pane = new ScrollPane(content);
        pane->setObjectName(QString("connections-tab-") + tab.key);
        m_stack->addWidget(pane);
        m_views.insert(tab.tab, view);
    }
    column->addWidget(m_stack, 1);
    // The tab's index serves as the stack's index, which holds because both loops walk
    // connectionTabs() in the same order.
    connect(m_tabs, &TabBar::chosen, m_stack, &QStackedWidget::setCurrentIndex);
    setBody(body);

    // Needs each tab's view in m_views already: for a missing one, operator[] would insert a
    // TabView with null pointers, which showRecords would follow.
    sync();
    m_desk->load();
}

ConnectionAuthorizationPage::~ConnectionAuthorizationPage() = default;

QList<QWidget *> ConnectionAuthorizationPage::cards(ConnectionTab tab) const
{
    return m_views.value(tab).cards;
}

void ConnectionAuthorizationPage::sync()
{
    const bool busy = m_desk->busy();
    for (IconButton *button : {m_contact, m_refresh, m_pair}) {
        if (button)
            button->setEnabled(!busy);
    }
    m_progress->setVisible(busy);
    m_retry->setVisible(m_desk->hasUnconfirmedWrite() && !busy);
    m_error->setText(m_desk->error());
    m_error->setVisible(!m_desk->error().isEmpty());
    for (const auto &tab : connectionTabs())
        showRecords(tab.tab, m_views[tab.tab]);
    // Comes after the rebuild because deleted cards take their buttons along. Their QPointers are
    // then null and must go before the loop below calls through them; the list would also grow
    // with each rebuild.
    m_actions.removeIf([](const QPointer<Button> &button) { return button.isNull(); });
    for (const auto &button : m_actions)
        button->setEnabled(!busy);
}

// Cards are made again only when the tab's records changed, so a reload that brings the same records keeps the
// list, its scroll position and the focus as they are.
void ConnectionAuthorizationPage::showRecords(ConnectionTab tab, TabView &view)
{
    const auto records = m_desk->records(tab);
    QList<QJsonObject> objects;
    for (const auto &record : records)
        objects.append(record.json());
    // Set before the early return because busy can change while the records do not. The label
    // stays hidden during a load, so a tab not yet read does not claim to be empty.
    view.empty->setVisible(records.isEmpty() && !m_desk->busy());
    // The comparison covers the whole JSON and the order, so two swapped records, or a change in a
    // field the card does not show, also rebuild the tab's list.
    if (objects == view.shown && view.cards.size() == records.size())
        return;
    // Deleting at once takes the old cards out of the layout before the new ones go in. With
    // deleteLater, both sets would share the column until the event loop ran.
    for (QWidget *card : view.cards)
        delete card;
    view.cards.clear();
    view.shown = objects;
    for (qsizetype index = 0; index < records.size(); ++index) {
        QWidget *card = buildCard(tab, records[index]);
        view.column->insertWidget(static_cast<int>(index), card);
        view.cards.append(card);
    }
}

QWidget *ConnectionAuthorizationPage::buildCard(ConnectionTab tab, const ConnectionTabRecord &record)
{
    auto *card = new Card;
    card->setObjectName("connection-record");
    card->setOutlined(true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(theme::kGapLarge, theme::kGapMedium, theme::kGapLarge, theme::kGapMedium);
    column->setSpacing(theme::kGapSmall);
    auto *title = new Label(connectionRecordTitle(tab, record), theme::TextStyle::Title);
    title->setObjectName("connection-record-title");
    column->addWidget(title);
    auto *details = new Label(connectionRecordDetails(tab, record), theme::TextStyle::Body);
    details->setObjectName("connection-record-details");
    details->setWrapping(true);
    details->setColor(theme::kSecondaryText);
    column->addWidget(details);

    // Automation and access actions get separate rows. The caution below them is added whatever
    // the state, even when a revoked connection has no buttons.
    if (tab == ConnectionTab::Connections) {
        const CredentialConnectionRecord connection(record.json());
        const auto automation = connectionActions(connection, true);
        if (!automation.isEmpty())
            column->addWidget(rowOf(automation));
        const auto access = connectionActions(connection, false);
        if (!access.isEmpty())
            column->addWidget(rowOf(access));
        auto *note = new Label(kConnectionNote, theme::TextStyle::Caption);
        note->setWrapping(true);
        note->setColor(theme::kCaution);
        column->addWidget(note);
    } else if (tab == ConnectionTab::Contacts) {
        column->addWidget(rowOf(contactActions(CredentialContactRecord(record.json()))));
    } else if (const auto actions = actionsOf(tab, record); !actions.isEmpty()) {
        column->addWidget(rowOf(actions));
    }
    return card;
}

// A card can be built while the desk is busy, so the button takes the present busy state at once
// rather than at the next sync.
Button *ConnectionAuthorizationPage::actionButton(const QString &label, std::function<void()> pressed)
{
    auto *button = new Button(label, Button::Kind::Text);
    button->setDense(true);
    button->setEnabled(!m_desk->busy());
    connect(button, &QAbstractButton::clicked, this, std::move(pressed));
    m_actions.append(button);
    return button;
}

QList<Button *> ConnectionAuthorizationPage::actionsOf(ConnectionTab tab, const ConnectionTabRecord &record)
{
    const QString id = record.id();
    const QString state = record.state();
    // Makes the click handler without running it. The id and body are captured by value and so
    // outlive the record, but collection and verb stay bare pointers, so callers must pass string
    // literals.
    auto post = [this, id](const char *collection, const char *verb, OrderedJson body) {
        return [this, collection, id, verb, body] { m_desk->actOn(collection, id, verb, body); };
    };
    const bool admin = m_state.user() && m_state.user()->role() == "admin";
    switch (tab) {
    case ConnectionTab::Grants:
        if (record.revoked())
            return {};
        return {actionButton("撤销后续使用", post("authorization-grants", "revoke", {}))};
    case ConnectionTab::Sessions:
        if (state != "active")
            return {};
        return {actionButton("结束任务授权会话", post("authorization-sessions", "close", {}))};
    case ConnectionTab::MailRules: {
        if (state != "active")
            return {};
        const MailRuleRecord rule(record.json());
        // The request names the revision the card was built from: a card made at revision 4 sends
        // 4, even if the rule has since reached 5.
        const OrderedJson seen{{"expected_revision", rule.revision()}};
        // With createRule false this posts to mail-jobs. The rule takes the place of a connection,
        // which is passed as a default record.
        return {actionButton("按此规则开启定时发信",
                             [this, rule] { createAutomation(CredentialConnectionRecord(), false, rule); }),
                actionButton("撤销规则", post("mail-rules", "revoke", seen))};
    }
    case ConnectionTab::MailJobs: {
        if (state == "cancelled")
            return {};
        const OrderedJson seen{{"expected_revision", MailJobRecord(record.json()).revision()}};
        // Cancelled jobs have already returned, so a job in a state other than active, whatever
        // its name, is offered resume.
        const bool active = state == "active";
        return {actionButton(active ? "暂停" : "恢复未来周期", post("mail-jobs", active ? "pause" : "resume", seen)),
                actionButton("取消任务", post("mail-jobs", "cancel", seen))};
    }
    case ConnectionTab::Hosts:
        if (!admin || record.revoked())
            return {};
        return {
            actionButton("解绑设备", post("credential-hosts", "revoke",
                                          {{"expected_version", CredentialHostRecord(record.json()).keyVersion()}}))};
    // Connections and Contacts do not come here, since buildCard sends them to their own methods.
    // Other tabs without a case get no buttons.
    default:
        return {};
    }
}

// Called twice per card, once for each row. Automation needs an active, saved imap connection,
// while the access actions need only a state other than revoked, so an inactive connection can
// still be disconnected.
QList<Button *> ConnectionAuthorizationPage::connectionActions(const CredentialConnectionRecord &connection,
                                                               bool automation)
{
    const QString state = connection.state();
    if (automation) {
        if (connection.provider() != "imap" || state != "active" || !connection.saved())
            return {};
        return {actionButton("开启定时收件", [this, connection] { createAutomation(connection, false, {}); }),
                actionButton("设置自动发信规则", [this, connection] { createAutomation(connection, true, {}); })};
    }
    if (state == "revoked")
        return {};
    const QString id = connection.id();
    const OrderedJson seen{{"expected_version", connection.credentialVersion()}};
    return {actionButton("要求重新认证",
                         [this, id, seen] { m_desk->actOn("credential-connections", id, "reauthorize", seen); }),
            actionButton("停用并申请清理凭据",
                         [this, id, seen] { m_desk->actOn("credential-connections", id, "disconnect", seen); })};
}

// The tests are independent, so several buttons can appear. An active contact owned by the user
// gets chat and revoke; a pending one whose agent belongs to the admin's own organization gets
// approve and revoke; a revoked one gets none.
QList<Button *> ConnectionAuthorizationPage::contactActions(const CredentialContactRecord &contact)
{
    QList<Button *> buttons;
    const QString state = contact.state();
    const QString id = contact.id();
    const auto &user = m_state.user();
    const QString organizationId = m_state.organization() ? m_state.organization()->id() : QString();
    if (state == "pending" && user && user->role() == "admin" && contact.agentOrgId() == organizationId) {
        buttons.append(actionButton("批准联系此员工（30 天）", [this, id] {
            // Worked out at the press and not when the card was built, so a card left open for two
            // hours does not shorten the approval by two hours.
            const QString expires = formatTime(now().toUTC().addSecs(ConnectionDesk::kContactApprovalSeconds));
            m_desk->actOn("credential-contacts", id, "approve", {{"expires_at", expires}});
        }));
    }
    const QString userId = user ? user->id() : QString();
    if (state == "active" && contact.ownerId() == userId)
        buttons.append(actionButton("添加到聊天列表", [this, contact] { m_desk->addContactChat(contact); }));
    if (state != "revoked")
        buttons.append(
            actionButton("撤销联系人许可", [this, id] { m_desk->actOn("credential-contacts", id, "revoke", {}); }));
    return buttons;
}

Task<> ConnectionAuthorizationPage::requestContact()
{
    const auto agentId = co_await askContactRequest(*this);
    // The desk may have stopped being current while the dialog was open, so it is asked again
    // before the write.
    if (agentId && m_desk->current())
        co_await m_desk->action(ApiPath("credential-contacts"), OrderedJson{{"agent_id", *agentId}});
}

Task<> ConnectionAuthorizationPage::pair()
{
    const auto description = co_await askDeviceDescription(*this);
    if (description && m_desk->current())
        co_await m_desk->pair(*description);
}

// The parameters are taken by value because the coroutine outlives the click: a reload during the
// dialog can delete the card, and with it the button's handler and its captures. createRule
// chooses both the form and the path, which keeps the body and its collection matched.
Task<> ConnectionAuthorizationPage::createAutomation(CredentialConnectionRecord connection, bool createRule,
                                                     std::optional<MailRuleRecord> rule)
{
    const auto body = co_await mailAutomationDialog(*this, connection, createRule, rule);
    if (!body || !m_desk->current())
        co_return;
    co_await m_desk->action(ApiPath(createRule ? "mail-rules" : "mail-jobs"), *body);
}

} // namespace dravik
