/*
 * Builds the dialog for a new member and sends its fields to the service in one request. The
 * chosen kind decides which fields are visible and what the request holds. A successful reply is
 * put into the outcome shared with the opener before the dialog finishes, while a failure leaves
 * the form open with its message. Each change of the application state checks the right to manage
 * and closes the form when it is gone.
 */
#include "ui/admin/member_creation_form.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/admin/length_limit.h"
#include "ui/admin/managed_body.h"
#include "ui/common/department_field.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/toggles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

// The form asks for its whole height and, in a window too low for it, scrolls rather than squeezing its fields.
class FormPane : public ScrollPane {
public:
    using ScrollPane::ScrollPane;

    QSize sizeHint() const override { return widget()->sizeHint(); }
};

} // namespace

QString LoginInformation::copyText() const
{
    const QStringList items{
        "服务地址：" + server,
        "组织标识：" + organizationSlug,
        "登录账号：" + username,
        "初始密码：" + password,
    };
    return "维岚 App 登录信息\n" + items.join('\n') + "\n在自己的手机上填写以上信息登录。";
}

// The api and the user id are taken once, at opening. The request therefore goes to the service
// the form was opened for, and create() can tell afterwards whether the session is still the same.
MemberCreationForm::MemberCreationForm(AppState &state, std::shared_ptr<std::optional<MemberCreation>> outcome,
                                       QWidget *parent)
    : Dialog("添加真人同事", parent)
    , m_state(state)
    , m_scope(state)
    , m_api(state.api())
    , m_userId(state.userId())
    , m_outcome(std::move(outcome))
    , m_fields(new QWidget)
    , m_kind(new ChoiceField("成员类型"))
    , m_humanNote(noteLabel("为同事创建独立的手机登录账号。创建后会显示需要交给同事的登录信息。"))
    , m_displayName(new TextField("显示名称"))
    , m_username(new TextField("登录账号"))
    , m_passwordBlock(new QWidget)
    , m_password(new TextField("初始密码", TextField::Mode::Password))
    , m_audioBlock(new QWidget)
    , m_realtimeAudio(new Switch)
{
    setObjectName("create-member-dialog");
    setPreferredWidth(kWidth);
    // A stray click beside the dialog would otherwise throw away everything typed so far.
    setClosesOnClickOutside(false);
    m_kind->setObjectName("create-member-kind");
    m_kind->setItems({{.value = "human", .text = "真人同事（手机登录）"}, {.value = "agent", .text = "数字员工"}});
    m_kind->setValue(m_kindValue);
    m_displayName->setObjectName("create-member-name");
    m_username->setObjectName("create-member-username");
    m_password->setObjectName("create-member-password");
    m_realtimeAudio->setObjectName("create-member-audio");
    m_realtimeAudio->setAccessibleName("具备实时语音能力");
    // Starts without a department; the callback keeps m_departmentId in step with the field, and
    // create() reads only that copy.
    m_department = new DepartmentField({.departments = state.departments(),
                                        .value = {},
                                        .label = DepartmentField::kMemberLabel,
                                        .onChanged = [this](const QString &id) { m_departmentId = id; }});
    m_department->setObjectName("create-member-department");

    auto *passwordColumn = new QVBoxLayout(m_passwordBlock);
    passwordColumn->setContentsMargins(0, 0, 0, 0);
    passwordColumn->setSpacing(theme::kGapSmall);
    passwordColumn->addWidget(m_password);
    passwordColumn->addWidget(noteLabel("英文字符密码至少 12 位"));

    auto *audioRow = new QHBoxLayout(m_audioBlock);
    audioRow->setContentsMargins(0, 0, 0, 0);
    auto *audioText = new QVBoxLayout;
    audioText->setSpacing(theme::kGapSmall);
    audioText->addWidget(new Label("具备实时语音能力"));
    audioText->addWidget(noteLabel("需要该员工自身支持实时音频输入和输出"));
    audioRow->addLayout(audioText, 1);
    audioRow->addWidget(m_realtimeAudio, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(m_fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(m_kind);
    column->addWidget(m_humanNote);
    column->addWidget(withLengthLimit(m_displayName, kTextLength));
    column->addWidget(withLengthLimit(m_username, kTextLength));
    column->addWidget(m_department);
    column->addWidget(m_passwordBlock);
    column->addWidget(m_audioBlock);
    m_pane = new FormPane(m_fields);
    m_pane->setObjectName("create-member-fields");
    setContent(m_pane);

    addButton("取消", Button::Kind::Secondary, {})->setObjectName("create-member-cancel");
    // Unlike the cancel button, this one is given no result: create() ends the dialog itself, once
    // the service has accepted the member.
    m_create = addButton("创建真人账号", Button::Kind::Primary);
    m_create->setObjectName("create-member-create");
    connect(m_create, &QAbstractButton::clicked, this, [this] { create(); });
    connect(m_kind, &ChoiceField::chosen, this, [this](const QString &value) {
        m_kindValue = value;
        update();
    });
    connect(&m_state, &AppState::changed, this, &MemberCreationForm::authorityChanged);
    setInitialFocus(m_displayName);
    update();
}

// Runs on every application change and does nothing while the right to manage holds. A request
// still under way is not stopped here; create() finds the right gone when it resumes and leaves
// the outcome empty.
void MemberCreationForm::authorityChanged()
{
    if (m_scope.canManage())
        return;
    setBusy(false);
    finish();
}

Task<> MemberCreationForm::create()
{
    // The busy flag stops a second click from creating the member twice, and without an api there
    // is nowhere to send the request.
    if (!m_scope.canManage() || m_busy || !m_api)
        co_return;
    m_busy = true;
    setError({});
    update();
    OrderedJson body{
        {"username", m_username->text().trimmed()},
        {"display_name", m_displayName->text().trimmed()},
        {"kind", m_kindValue},
    };
    // The password goes out exactly as typed, while the two names above lose their outer spaces. A
    // digital employee gets no password entry at all.
    if (isHuman())
        body.set("password", m_password->text());
    // A person is always sent as true, whatever the hidden switch says; for a digital employee the
    // switch decides.
    body.set("realtime_audio", isHuman() || m_realtimeAudio->isChecked());
    // Without a department the key is left out instead of being sent as an empty string.
    if (!m_departmentId.isEmpty())
        body.set("department_id", m_departmentId);
    std::exception_ptr failure;
    std::optional<MemberCreationRecord> reply;
    try {
        // The reply is turned into a record inside the try, so an exception from reading it is
        // shown in the form just like a failed request.
        reply = MemberCreationRecord(co_await m_api->request("POST", ApiPath("members"), body));
    } catch (...) {
        failure = std::current_exception();
    }
    m_busy = false;
    update();
    // Once the right to manage is lost, neither the error nor the new member's details are passed
    // on, even if the service has already created the member.
    if (!m_scope.canManage())
        co_return;
    // The dialog stays open with its entries, so the user can correct them and try again.
    if (failure) {
        setError(errorText(failure));
        co_return;
    }
    MemberCreation creation{.reply = *reply};
    // Sign-in details are given only for a person, and only if the session is still the one the
    // form was opened in. Otherwise the outcome holds the reply alone, with login empty.
    if (isHuman() && m_state.api() == m_api && m_state.userId() == m_userId) {
        const auto &organization = m_state.organization();
        // The name the service stored takes precedence over the typed one, since it is what the
        // colleague must sign in with; the trimmed input serves only when the reply has none.
        const QString stored = reply->user().username();
        creation.login = LoginInformation{
            .server = m_api->server(),
            .organizationSlug = organization ? organization->slug() : QString(),
            .username = stored.isEmpty() ? m_username->text().trimmed() : stored,
            .password = m_password->text(),
        };
    }
    *m_outcome = std::move(creation);
    // The outcome has to be filled before this call, because the opener may read it as soon as the
    // dialog ends.
    finish(true);
}

void MemberCreationForm::update()
{
    const bool human = isHuman();
    setTitle(human ? "添加真人同事" : "手动添加数字员工");
    m_humanNote->setVisible(human);
    m_passwordBlock->setVisible(human);
    m_audioBlock->setVisible(!human);
    // Showing or hiding a block changes the height of the fields, which FormPane passes on as its
    // own size hint, so the layout must be told to ask for it again.
    m_pane->updateGeometry();
    // Locking the fields during the request keeps them as they were sent; create() reads the
    // username and password from them again after the reply.
    m_fields->setEnabled(!m_busy);
    m_create->setLabel(m_busy ? "正在创建…" : human ? "创建真人账号" : "创建数字员工");
    setBusy(m_busy);
}

} // namespace dravik
