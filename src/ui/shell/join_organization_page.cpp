/*
 * Two steps shown in one column: a paste view whose text is parsed into an enrollment, then a
 * review view that takes the invitee's account, name and password. parse() creates the enrollment
 * before it builds the review view, because reviewView() reads the invitation through
 * m_enrollment. join() hands the input to the enrollment and waits for the outcome. Between these
 * steps update() derives from m_busy and the enrollment's locked and joined states what can be
 * edited, pressed or closed. Both steps report problems in one error label, which stays below
 * whichever view is shown.
 */
#include "ui/shell/join_organization_page.h"

#include "base/async.h"
#include "base/errors.h"
#include "core/shell/human_enrollment.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dravik {
namespace {

// The content's share of the width beside the margins, up to its widest.
constexpr int kContentShare = 1000;

Label *wrapping(const QString &text, theme::TextStyle style = theme::TextStyle::Body,
                const QColor &color = theme::kText)
{
    auto *label = new Label(text, style);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

// Converts to the device's own time zone, down to the millisecond: an expiry of 04:00 UTC reads
// 12:00:00.000 on a device at UTC+8.
QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
}

} // namespace

JoinOrganizationPage::JoinOrganizationPage(AppState &state, QWidget *parent)
    : Page(kTitle, parent)
    , m_state(state)
    , m_content(new QWidget)
    , m_pasteView(nullptr)
    , m_invitation(new TextArea("完整邀请内容", kInvitationLines, kInvitationLines))
    , m_error(wrapping({}, theme::TextStyle::Body, theme::kError))
{
    setObjectName("join-page");
    m_error->setObjectName("join-error");
    m_error->hide();
    // Built here and not in the initializer list: members are initialized in the order of their
    // declaration, and m_pasteView is declared before m_invitation, which pasteView() puts in its
    // layout.
    m_pasteView = pasteView();

    m_content->setMaximumWidth(kContentWidth);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(theme::kGapHuge, theme::kGapLarge, theme::kGapHuge, theme::kGapHuge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(m_pasteView);
    column->addWidget(m_error);
    column->addStretch();

    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Stretches of 1 : 1000 : 1 leave each side under half a pixel at a width of 400. Past the
    // content's maximum of 480 the two sides share what remains, which keeps it centred.
    row->addWidget(m_content, kContentShare);
    row->addStretch(1);
    setBody(new ScrollPane(frame));
    setInitialFocus(m_invitation->input());
}

QWidget *JoinOrganizationPage::pasteView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(wrapping("粘贴组织管理员发来的完整真人邀请内容。解析只在本机进行，确认加入后才会连接该服务。",
                               theme::TextStyle::Body, theme::kSecondaryText));
    m_invitation->setObjectName("invitation-text");
    m_invitation->setSecret(true);
    column->addWidget(m_invitation);
    auto *parseButton = new Button("解析邀请");
    parseButton->setObjectName("join-parse");
    column->addWidget(parseButton);
    connect(parseButton, &QAbstractButton::clicked, this, &JoinOrganizationPage::parse);
    // As tall as its content: the room below belongs to nobody.
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return view;
}

// Needs m_enrollment, and fills the members for the fields, the retry note and the two buttons,
// which are null until then. The submit button starts without a label, and the note and back
// button start out shown, so update() has to follow.
QWidget *JoinOrganizationPage::reviewView()
{
    const auto &invitation = m_enrollment->invitation();
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);

    // What the invitation names, on a card of its own above the invitee's input.
    auto *card = new Card;
    auto *about = new QVBoxLayout(card);
    about->setContentsMargins(0, 0, 0, 0);
    about->setSpacing(theme::kGap);
    auto *heading = wrapping(invitation.organizationName(), theme::TextStyle::Heading);
    heading->setObjectName("join-organization-name");
    about->addWidget(heading);
    auto *where = wrapping("服务地址：" + invitation.serverAddress() + "\n组织标识：" + invitation.organizationSlug(),
                           theme::TextStyle::Body, theme::kSecondaryText);
    where->setObjectName("join-where");
    where->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    about->addWidget(where);
    auto *expiry =
        wrapping("邀请有效期至 " + localTime(invitation.expiresAt()), theme::TextStyle::Body, theme::kSecondaryText);
    expiry->setObjectName("join-expiry");
    about->addWidget(expiry);
    column->addWidget(card);
    column->addSpacing(theme::kGap);
    column->addWidget(wrapping("确认这是你要加入的组织，然后设置自己的账号和密码。"));

    m_username = new TextField("登录账号");
    m_username->setObjectName("join-username");
    m_name = new TextField("姓名");
    m_name->setObjectName("join-name");
    // Only a suggestion from the invitation: join() takes whatever the field holds at that moment.
    m_name->setText(invitation.displayName());
    m_password = new TextField("设置密码", TextField::Mode::Password);
    m_password->setObjectName("join-password");
    m_confirmation = new TextField("再次输入密码", TextField::Mode::Password);
    m_confirmation->setObjectName("join-confirmation");
    column->addWidget(m_username);
    column->addWidget(m_name);
    column->addWidget(m_password);
    auto *passwordNote =
        wrapping("12–72 字节；英文字符按 1 字节计算", theme::TextStyle::Caption, theme::kSecondaryText);
    column->addWidget(passwordNote);
    column->addWidget(m_confirmation);

    m_retryNote =
        wrapping("重试会继续同一次加入申请，不会重复创建账号。", theme::TextStyle::Caption, theme::kSecondaryText);
    m_retryNote->setObjectName("join-retry-note");
    column->addWidget(m_retryNote);
    m_submit = new Button({});
    m_submit->setObjectName("join-submit");
    column->addWidget(m_submit);
    m_back = new Button("返回登录页", Button::Kind::Text);
    m_back->setObjectName("join-back");
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    // Enter walks down the fields, and in the last one it does the same as the submit button.
    connect(m_username, &TextField::submitted, m_name->input(), qOverload<>(&QWidget::setFocus));
    connect(m_name, &TextField::submitted, m_password->input(), qOverload<>(&QWidget::setFocus));
    connect(m_password, &TextField::submitted, m_confirmation->input(), qOverload<>(&QWidget::setFocus));
    connect(m_confirmation, &TextField::submitted, this, &JoinOrganizationPage::join);
    connect(m_submit, &QAbstractButton::clicked, this, &JoinOrganizationPage::join);
    connect(m_back, &QAbstractButton::clicked, this, [this] { finish(); });
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return view;
}

// Goes by the label's own hidden flag and not by isVisible(), which would be false for an error
// set while the page itself is off screen.
QString JoinOrganizationPage::shownError() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// On failure the paste view stays, with an error, and the text can be corrected. On success the
// review view takes its place, and nothing here leads back.
void JoinOrganizationPage::parse()
{
    try {
        auto invitation = HumanInvitation::parse(m_invitation->text());
        m_enrollment = new HumanEnrollment(m_state, std::move(invitation), this);
    } catch (const FormatError &error) {
        // A format error is shown in its own words, any other exception by the general text below.
        // This handler has to come first, or the broader one would take both.
        setError(error.message());
        return;
    } catch (const std::exception &) {
        setError("邀请内容无效");
        return;
    }
    setError({});
    m_reviewView = reviewView();
    m_pasteView->hide();
    // Position 0 puts the view above the hidden paste view and the error label. The cast relies on
    // the constructor having given m_content a QVBoxLayout, as QLayout itself has no
    // insertWidget().
    static_cast<QVBoxLayout *>(m_content->layout())->insertWidget(0, m_reviewView);
    update();
    m_username->input()->setFocus();
}

Task<> JoinOrganizationPage::join()
{
    // The button and Enter in the last field both lead here, so a second call during an attempt is
    // dropped.
    if (m_busy || !m_enrollment)
        co_return;
    const auto account = m_username->text();
    const auto name = m_name->text();
    const auto password = m_password->text();
    // Bad input ends the attempt before the page turns busy and before the enrollment is asked to
    // join.
    if (const auto problem = HumanEnrollment::inputProblem(account, name, password, m_confirmation->text())) {
        setError(*problem);
        co_return;
    }
    m_busy = true;
    setError({});
    update();
    // The failure comes back as a value instead of an exception, so the single reset of m_busy
    // below serves both outcomes.
    const auto failure = co_await settled(m_enrollment->join(account, name, password));
    m_busy = false;
    if (!failure) {
        finish();
        co_return;
    }
    // Set before update(), which shows the retry note only while an error is shown.
    setError(m_enrollment->failureText(failure));
    update();
}

void JoinOrganizationPage::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Hides QWidget::update(), so a call by this name within the page sets its controls and requests
// no repaint. Without an enrollment the review controls are still null, hence the early return.
void JoinOrganizationPage::update()
{
    setClosable(!m_busy);
    if (!m_enrollment)
        return;
    // A locked enrollment keeps the fields disabled between attempts too, so a retry sends the
    // same values again.
    const bool editable = !m_busy && !m_enrollment->locked();
    for (auto *field : {m_username, m_name, m_password, m_confirmation})
        field->setEnabled(editable);
    const bool joined = m_enrollment->joined();
    // After a failed attempt that left the enrollment locked but not joined, the note shows and
    // the button still offers to join. Once joined, the note goes, the button offers only to retry
    // the sign-in, and the back button appears.
    m_retryNote->setVisible(m_enrollment->locked() && !joined && !shownError().isEmpty());
    if (m_busy)
        m_submit->setLabel("正在加入…");
    else
        m_submit->setLabel(joined ? "重试登录" : "加入并登录");
    m_submit->setEnabled(!m_busy);
    m_back->setVisible(joined);
    m_back->setEnabled(!m_busy);
}

} // namespace dravik
