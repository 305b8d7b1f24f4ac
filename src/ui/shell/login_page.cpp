/*
 * A sign-in form that hands its four fields to the application state and shows a failure as text.
 * Success is not handled here: MessengerApp follows the state and replaces this page once there is
 * a user. submit() brackets the login with setBusy(), and m_busy keeps a second one from starting
 * meanwhile. openJoin() is the other way in, through the navigator that holds this page.
 */
#include "ui/shell/login_page.h"

#include "core/state/app_state.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/shell/join_organization_page.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {
namespace {

constexpr int kLogoSize = 64;
constexpr int kLogoIconSize = 34;
constexpr int kLogoRadius = 18;
// The content's share of the width beside the margins, up to its widest.
constexpr int kContentShare = 1000;

// The application's mark: a chat bubble on a green rounded square.
class LogoMark : public QWidget {
public:
    LogoMark()
    {
        setFixedSize(kLogoSize, kLogoSize);
        auto *icon = new IconView(Icon("chat-processing"), kLogoIconSize, this);
        icon->setColor(theme::kOnPrimary);
        // No layout holds the icon, so it is centred by hand: (64 - 34) / 2 leaves 15 pixels on
        // each side.
        icon->move((kLogoSize - kLogoIconSize) / 2, (kLogoSize - kLogoIconSize) / 2);
    }

protected:
    // Qt paints a parent before its children, so the square ends up beneath the icon.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw an outline around the square.
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kPrimary);
        painter.drawRoundedRect(QRectF(rect()), kLogoRadius, kLogoRadius);
    }
};

Label *centred(const QString &text, theme::TextStyle style, const QColor &color)
{
    auto *label = new Label(text, style);
    label->setAlignment(Qt::AlignCenter);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

} // namespace

LoginPage::LoginPage(AppState &state, QWidget *parent)
    : Page({}, parent)
    , m_state(state)
    , m_server(new TextField("服务地址"))
    , m_organization(new TextField("组织标识"))
    , m_account(new TextField("账号"))
    , m_password(new TextField("密码", TextField::Mode::Password))
    , m_error(new Label({}, theme::TextStyle::Body))
    , m_submit(new Button("登录组织"))
    , m_join(new Button("通过邀请加入", Button::Kind::Text))
{
    setObjectName("login-page");
    m_server->setObjectName("login-server");
    m_server->setText(kDefaultServiceAddress);
    m_server->setHint(kServiceAddressHint);
    m_organization->setObjectName("login-organization");
    m_account->setObjectName("login-account");
    m_password->setObjectName("login-password");
    m_error->setObjectName("login-error");
    m_error->setColor(theme::kError);
    m_error->setWrapping(true);
    m_error->hide();
    m_submit->setObjectName("login-submit");
    m_join->setObjectName("login-join");

    auto *content = new QWidget;
    content->setMaximumWidth(kContentWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(theme::kGapHuge, theme::kGapHuge * 2, theme::kGapHuge, theme::kGapHuge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(header());
    column->addSpacing(theme::kGapLarge);
    for (auto *field : {m_server, m_organization, m_account, m_password})
        column->addWidget(field);
    column->addWidget(m_error);
    column->addSpacing(theme::kGap);
    column->addWidget(m_submit);
    column->addWidget(m_join, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGap);
    column->addWidget(note());

    // Centred across the width, and at the top once it no longer fits the height.
    auto *frame = new QWidget;
    auto *rows = new QVBoxLayout(frame);
    rows->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Up to a width of about 420 the content takes 1000 of 1002 parts; beyond its maximum the side
    // stretches absorb the rest equally.
    row->addWidget(content, kContentShare);
    row->addStretch(1);
    rows->addLayout(row);
    rows->addStretch();
    setBody(new ScrollPane(frame));
    setInitialFocus(m_server->input());

    connect(m_server, &TextField::submitted, m_organization->input(), qOverload<>(&QWidget::setFocus));
    connect(m_organization, &TextField::submitted, m_account->input(), qOverload<>(&QWidget::setFocus));
    connect(m_account, &TextField::submitted, m_password->input(), qOverload<>(&QWidget::setFocus));
    // Enter in the password field reaches submit() without the button, so the check of m_busy
    // there is needed besides the button's own busy state.
    connect(m_password, &TextField::submitted, this, &LoginPage::submit);
    connect(m_submit, &QAbstractButton::clicked, this, &LoginPage::submit);
    connect(m_join, &QAbstractButton::clicked, this, &LoginPage::openJoin);
}

QWidget *LoginPage::header()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(new LogoMark, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGap);
    column->addWidget(centred("维岚，随时在线。", theme::TextStyle::Display, theme::kText));
    column->addWidget(centred("连接你的团队与数字员工", theme::TextStyle::Body, theme::kSecondaryText));
    return header;
}

QWidget *LoginPage::note()
{
    auto *note = centred("没有账号？请向管理员索取真人邀请，\n或使用管理员创建的组织账号登录。",
                         theme::TextStyle::Caption, theme::kSecondaryText);
    note->setObjectName("login-note");
    return note;
}

// Reads the label's own hidden flag, so an error is reported even while the page is off screen.
QString LoginPage::shownError() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// An exception from the login is caught and turned into text here, so the page leaves its busy
// state after a failure as well. The previous error is cleared first and does not linger during
// the new attempt.
Task<> LoginPage::submit()
{
    if (m_busy)
        co_return;
    setBusy(true);
    setError({});
    try {
        // Only the address is trimmed, which drops spaces pasted around it. The other values go in
        // as their fields return them, since a space may belong to a password.
        co_await m_state.login(m_server->text().trimmed(), m_organization->text(), m_account->text(),
                               m_password->text());
    } catch (const std::exception &error) {
        setError(errorText(error));
    }
    setBusy(false);
}

// Without a navigator around this page the click does nothing.
Task<> LoginPage::openJoin()
{
    if (auto *navigator = Navigator::of(this))
        co_await navigator->push(new JoinOrganizationPage(m_state));
}

// Changes m_busy and both buttons together, so that they cannot disagree. The invitation page
// cannot be opened during a login, while the fields stay enabled: submit() has read them before it
// first waits.
void LoginPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_join->setEnabled(!busy);
}

// An empty text hides the label, and the layout then gives it no room between the fields and the
// button.
void LoginPage::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

} // namespace dravik
