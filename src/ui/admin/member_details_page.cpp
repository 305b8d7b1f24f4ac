#include "ui/admin/member_details_page.h"

#include "core/state/app_state.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QVBoxLayout>

namespace dravik {

MemberDetailsPage::MemberDetailsPage(AppState &state, QString memberId, bool canSendMessage, QWidget *parent)
    : Page("成员资料", parent)
{
    setObjectName("member-details-page");
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(theme::kGapHuge, theme::kGapHuge, theme::kGapHuge, theme::kGapHuge);
    column->setSpacing(theme::kGapLarge);
    const auto member = state.member(memberId);
    auto *name = new Label(member ? member->displayName() : QString(), theme::TextStyle::Heading);
    name->setObjectName("member-details-name");
    column->addWidget(name);
    if (canSendMessage && memberId != state.userId()) {
        auto *send = new Button("发送消息", Button::Kind::Primary);
        send->setObjectName("member-details-send");
        connect(send, &QAbstractButton::clicked, this, [this] { finish(true); });
        column->addWidget(send, 0, Qt::AlignLeft);
    }
    column->addWidget(makePlaceholder("更多资料即将上线", "account-details"), 1);
    setBody(body);
}

} // namespace dravik
