/*
 * Shows a centred card with the names of the user and their organization, read from the
 * application state at construction and again whenever the state reports a change.
 */
#include "ui/shell/signed_in_page.h"

#include "core/state/app_state.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QVBoxLayout>

namespace dravik {

SignedInPage::SignedInPage(AppState &state, WindowCloseController &, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_name(new Label({}, theme::TextStyle::Heading))
    , m_organization(new Label({}, theme::TextStyle::Body))
{
    setObjectName("signed-in-page");
    m_name->setObjectName("signed-in-name");
    m_name->setAlignment(Qt::AlignCenter);
    m_organization->setObjectName("signed-in-organization");
    m_organization->setAlignment(Qt::AlignCenter);
    m_organization->setColor(theme::kSecondaryText);

    auto *card = new Card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(theme::kGapHuge, theme::kGap, theme::kGapHuge, theme::kGap);
    column->setSpacing(theme::kGap);
    auto *icon = new IconView(Icon("account-circle"), theme::kIconSize * 3);
    icon->setColor(theme::kPrimary);
    column->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(m_name);
    column->addWidget(m_organization);

    auto *layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the card at its own height in the middle.
    layout->addStretch();
    layout->addWidget(card, 0, Qt::AlignCenter);
    layout->addStretch();

    connect(&m_state, &AppState::changed, this, &SignedInPage::update);
    // The signal tells only of later changes, so the names already known need this first call.
    update();
}

// Either value may be absent, and each is checked by itself: a missing one empties its own label,
// so no name stays behind after signing out.
void SignedInPage::update()
{
    const auto &user = m_state.user();
    const auto &organization = m_state.organization();
    m_name->setText(user ? user->displayName() : QString());
    m_organization->setText(organization ? organization->name() : QString());
}

} // namespace dravik
