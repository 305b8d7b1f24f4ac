/*
 * Shows one of three views in a stack: a refusal, the form, or the finished instruction. render()
 * picks the view from the right to manage, the invitation and the busy flag, so methods that
 * change these call it afterwards. create() sends the form and stores the reply in m_invitation,
 * from which instruction() and buildResult() make the text. When the application state changes and
 * the right is gone, authorityChanged() drops the invitation together with the widgets that show
 * it.
 */
#include "ui/agents/agent_invitation_page.h"

#include "base/text.h"
#include "base/time.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"
#include "platform/clipboard.h"
#include "ui/common/department_field.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kRobotSize = 72;
constexpr int kColumnWidth = 560;

// The values are indexes into m_views, so they must follow the order in which the constructor adds
// the widgets.
enum View { Refused, Form, Result };

// In local time with milliseconds, and the microseconds too when the service wrote them.
QString localExpiry(const QString &text)
{
    // Text that can't be parsed is shown as it came, so the administrator still sees some expiry.
    const auto time = parseTime(text);
    if (!time)
        return text;
    QString shown = time->toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
    // Qt's zzz stops at milliseconds, so the next three digits are taken from the original text.
    // With a fraction of .123456 the format gives .123 and the match adds 456; with .123 alone
    // nothing matches and nothing is added.
    static const QRegularExpression fraction("\\.\\d{3}(\\d{3})");
    if (const auto micro = fraction.match(text); micro.hasMatch())
        shown += micro.captured(1);
    return shown;
}

Label *paragraph(const QString &text, theme::TextStyle style = theme::TextStyle::Body,
                 const QColor &color = theme::kText)
{
    auto *label = new Label(text, style);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

// Caps the content's width and makes it scrollable. The layout gets no alignment, and Qt then
// centres a widget whose maximum width is less than its cell.
QWidget *centredColumn(QWidget *content)
{
    content->setMaximumWidth(kColumnWidth);
    auto *outer = new QWidget;
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(theme::kGapLarge, theme::kGapHuge, theme::kGapLarge, theme::kGapHuge);
    row->addWidget(content);
    return new ScrollPane(outer);
}

} // namespace

AgentInvitationPage::AgentInvitationPage(AppState &state, QWidget *parent)
    : Page("邀请数字员工接入", parent)
    , m_state(state)
    , m_scope(state)
    , m_views(new QStackedWidget)
{
    setObjectName("agent-invitation-page");
    auto *refused = paragraph(kNotManager, theme::TextStyle::Body, theme::kSecondaryText);
    refused->setObjectName("agent-invitation-refused");
    refused->setAlignment(Qt::AlignCenter);
    m_views->addWidget(refused);
    m_views->addWidget(centredColumn(buildForm()));
    // An empty widget holds the Result index until render() replaces it, since the real view can't
    // be built before there is an invitation.
    m_views->addWidget(new QWidget);
    setBody(m_views);
    connect(&state, &AppState::changed, this, [this] { authorityChanged(); });
    render();
}

// The invitation code goes with the page.
AgentInvitationPage::~AgentInvitationPage()
{
    m_invitation.reset();
}

QString AgentInvitationPage::instruction() const
{
    if (!m_invitation)
        return {};
    return "阅读 " + m_invitation->skillUrl() + "，用邀请码 " + m_invitation->inviteToken() +
           " 接入当前 Agent（任意支持 MCP 或命令行接入的 Agent 宿主）。服务地址：" + m_invitation->serverUrl() + "。";
}

QWidget *AgentInvitationPage::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    auto *robot = new IconView(Icon("robot-outline"), kRobotSize);
    robot->setColor(theme::kPrimary);
    column->addWidget(robot, 0, Qt::AlignHCenter);
    column->addWidget(paragraph(
        "把接入指令发给你正在使用的 Agent 宿主。它会按接入指南配置连接，成功后以独立数字员工身份加入通讯录。"));
    m_name = new TextField("数字员工名称");
    m_name->setObjectName("agent-invitation-name");
    m_name->setHint("例如：研发助手");
    connect(m_name, &TextField::textEdited, this, [this] { limitName(); });
    connect(m_name, &TextField::submitted, this, [this] { create(); });
    m_counter = new Label("0/" + QString::number(kLongestName), theme::TextStyle::Caption);
    m_counter->setObjectName("agent-invitation-counter");
    m_counter->setColor(theme::kSecondaryText);
    m_counter->setAlignment(Qt::AlignRight);
    auto *named = new QVBoxLayout;
    named->setSpacing(theme::kGapSmall);
    named->addWidget(m_name);
    named->addWidget(m_counter);
    column->addLayout(named);
    // The choice is kept in m_departmentId as it changes, because create() reads it from there and
    // not from the field. It starts empty, which create() takes as no department.
    auto *department = new DepartmentField({.departments = m_state.departments(),
                                            .value = {},
                                            .label = DepartmentField::kMemberLabel,
                                            .onChanged = [this](const QString &id) { m_departmentId = id; },
                                            .excluded = {}});
    // render() looks the field up by this name to enable and disable it, so the two strings must
    // change together.
    department->setObjectName("agent-invitation-department");
    column->addWidget(department);
    column->addWidget(
        paragraph("邀请码默认 24 小时内有效，仅能成功使用一次。", theme::TextStyle::Caption, theme::kSecondaryText));
    m_errorLabel = paragraph({}, theme::TextStyle::Body, theme::kError);
    m_errorLabel->setObjectName("agent-invitation-error");
    column->addWidget(m_errorLabel);
    m_create = new Button("生成接入指令", Button::Kind::Primary);
    m_create->setObjectName("agent-invitation-create");
    connect(m_create, &QAbstractButton::clicked, this, [this] { create(); });
    column->addWidget(m_create);
    column->addStretch(1);
    return form;
}

// Call this only while m_invitation is set, because the expiry is read from it without a check.
// The heading takes the name from the form's field, which still holds what was sent. The labels
// are filled once, so a new invitation needs a new result view.
QWidget *AgentInvitationPage::buildResult()
{
    auto *result = new QWidget;
    auto *column = new QVBoxLayout(result);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    auto *heading = paragraph(m_name->text().trimmed() + "的接入指令", theme::TextStyle::Display);
    heading->setObjectName("agent-invitation-heading");
    column->addWidget(heading);
    column->addWidget(paragraph("有效期至 " + localExpiry(m_invitation->expiresAtText()), theme::TextStyle::Body,
                                theme::kSecondaryText));
    column->addWidget(paragraph(
        "邀请码仅在本页展示，关闭后不再保留。复制指令并粘贴给要接入的 Agent 宿主（支持 MCP 或命令行接入即可）。"));
    auto *card = new Card;
    card->setOutlined(true);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(theme::kGapLarge, theme::kGapMedium, theme::kGapLarge, theme::kGapMedium);
    auto *text = paragraph(instruction());
    text->setObjectName("agent-invitation-instruction");
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    inside->addWidget(text);
    column->addWidget(card);
    auto *copyButton = new Button("复制接入指令", Button::Kind::Primary);
    copyButton->setObjectName("agent-invitation-copy");
    copyButton->setLeadingIcon(Icon("content-copy"));
    connect(copyButton, &QAbstractButton::clicked, this, [this] { copy(); });
    column->addWidget(copyButton);
    auto *done = new Button("完成", Button::Kind::Text);
    done->setObjectName("agent-invitation-done");
    connect(done, &QAbstractButton::clicked, this, [this] { finish(); });
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return centredColumn(result);
}

void AgentInvitationPage::render()
{
    // The order of the checks matters: a lost right hides even a finished invitation, and an
    // invitation takes precedence over the form.
    if (!m_scope.canManage()) {
        m_views->setCurrentIndex(Refused);
        return;
    }
    if (m_invitation) {
        if (!m_result) {
            m_result = buildResult();
            // Inserting at index 2 pushes the placeholder to 3, and deleting it leaves the result
            // as the last view. After authorityChanged() has removed an earlier result there is no
            // widget at this index, so the placeholder is null and the delete does nothing.
            QWidget *placeholder = m_views->widget(Result);
            m_views->insertWidget(Result, m_result);
            delete placeholder;
            m_views->setCurrentIndex(Result);
            // The form's button that had the focus is gone; copying is what comes next.
            m_result->findChild<QWidget *>("agent-invitation-copy")->setFocus();
        }
        m_views->setCurrentIndex(Result);
        return;
    }
    m_views->setCurrentIndex(Form);
    m_name->setEnabled(!m_busy);
    m_name->parentWidget()->findChild<QWidget *>("agent-invitation-department")->setEnabled(!m_busy);
    m_create->setLabel(m_busy ? "正在创建…" : "生成接入指令");
    m_create->setEnabled(!m_busy);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

void AgentInvitationPage::authorityChanged()
{
    // The signal reports other changes of the state as well, so nothing is redrawn while the right
    // still holds.
    if (m_scope.canManage())
        return;
    m_invitation.reset();
    if (m_result) {
        // The instruction goes with its widgets.
        m_views->removeWidget(m_result);
        // removeWidget() only takes the view out of the stack and doesn't delete it. The pointer
        // is cleared so that render() builds a fresh view for a later invitation.
        delete m_result;
        m_result = nullptr;
    }
    render();
}

// At most 60 characters, as a person counts them; a pair of surrogates is never split.
void AgentInvitationPage::limitName()
{
    const QString typed = m_name->text();
    if (graphemeCount(typed) > kLongestName)
        m_name->setText(firstGraphemes(typed, kLongestName));
    // Counted after the cut, so a typed 61st character leaves the counter at 60/60 and never shows
    // 61.
    m_counter->setText(QString::number(graphemeCount(m_name->text())) + "/" + QString::number(kLongestName));
}

void AgentInvitationPage::copy()
{
    if (const auto &clipboard = m_state.platform().clipboard)
        clipboard->setText(instruction());
    showError(*this, kCopied);
}

Task<> AgentInvitationPage::create()
{
    // Both the button and submitting the name field lead here, so the busy check keeps a second
    // submission from making another invitation while the first is under way.
    if (m_busy || !m_scope.canManage())
        co_return;
    // Trimmed first, so a name of spaces alone counts as missing.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_error = kNameMissing;
        render();
        co_return;
    }
    m_busy = true;
    m_error.clear();
    render();
    OrderedJson body{{"display_name", name}};
    // The key is left out, not sent empty, when no department was chosen.
    if (!m_departmentId.isEmpty())
        body.set("department_id", m_departmentId);
    try {
        const auto api = requireClient(m_state.api());
        const QJsonObject reply = co_await api->request("POST", ApiPath("agent-invitations"), body);
        // The right is checked again because it may have been lost during the wait. The reply is
        // then dropped, so its code is never stored in the page.
        if (m_scope.canManage())
            m_invitation = AgentInvitationRecord(reply);
    } catch (const std::exception &error) {
        if (m_scope.canManage())
            m_error = errorText(error);
    }
    // Reached after success and failure alike. With the flag cleared, render() shows the result,
    // the form with the error and the typed name still in it, or the refusal.
    m_busy = false;
    render();
}

} // namespace dravik
