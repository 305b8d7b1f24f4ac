/*
 * Reads one employee's weekly usage and shows it as text at the end of a line, with a second line
 * that opens the reset cards dialog. load() sets m_usageText and m_loading, and updateNow()
 * carries them and the state of the session into the widgets, also whenever AppState changes. The
 * dialog gets two callbacks from openCards(): one tells it whether it still concerns the same
 * employee and viewer, the other reads the usage again after a card was used. A menu entry wraps
 * the row and takes its size from it.
 */
#include "ui/profile/weekly_usage_row.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/usage/weekly_usage.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/tile.h"
#include "ui/profile/quota_reset_cards_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr auto kLoading = "读取中…";
constexpr auto kUnavailable = "暂不可用";

Tile *line(const QString &icon, const QString &title)
{
    auto *tile = new Tile(title);
    tile->setDense(true);
    tile->setLeading(new IconView(Icon(icon, Icon::Shape::Outlined)));
    return tile;
}

} // namespace

WeeklyUsageRow::WeeklyUsageRow(AppState &state, OrganizationScope scope, QString agentId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_agentId(std::move(agentId))
    , m_usageLine(line("gauge", "每周用量"))
    , m_cardsLine(line("ticket-percent", "额度重置卡"))
    , m_usageState(new Label)
{
    setObjectName("weekly-usage-row");
    m_usageLine->setObjectName("weekly-usage");
    m_usageLine->setToolTip("刷新每周用量");
    m_cardsLine->setObjectName("weekly-usage-cards");
    m_usageState->setObjectName("weekly-usage-state");
    m_usageState->setColor(theme::kSecondaryText);
    m_usageState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_usageLine->addTrailing(m_usageState);
    m_cardsLine->addTrailing(new IconView(Icon("chevron-right")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_usageLine);
    column->addWidget(m_cardsLine);

    // A tap during a read is ignored. setAgent() does not wait like this, because the read under
    // way is for the previous employee.
    connect(m_usageLine, &Tile::clicked, this, [this] {
        if (!m_loading)
            load();
    });
    connect(m_cardsLine, &Tile::clicked, this, [this] { openCards(); });
    connect(&m_state, &AppState::changed, this, &WeeklyUsageRow::updateNow);
    load();
}

// Scope and id are set before load(), which reads both. The new request number makes an answer for
// the previous employee arrive too late to be shown.
void WeeklyUsageRow::setAgent(OrganizationScope scope, QString agentId)
{
    m_scope = scope;
    m_agentId = std::move(agentId);
    load();
}

bool WeeklyUsageRow::isHuman() const
{
    return m_state.user() && m_state.user()->isHuman();
}

bool WeeklyUsageRow::isCurrent() const
{
    return m_scope.current() && !m_agentId.isEmpty() && !m_state.isMemberDeleted(m_agentId);
}

void WeeklyUsageRow::updateNow()
{
    setVisible(isCurrent());
    m_cardsLine->setVisible(isHuman());
    m_usageState->setText(m_usageText);
}

Task<> WeeklyUsageRow::load()
{
    const quint64 request = ++m_request;
    m_loading = true;
    m_usageText = kLoading;
    updateNow();
    QString text;
    try {
        // No request goes out for an empty id, a deleted employee or a scope that has ended.
        if (!isCurrent())
            throw StateError("成员不可用");
        // A current scope holds the state's client.
        const auto api = m_state.api();
        text = weeklyUsageText(co_await api->get(ApiPath("agents") / m_agentId / "weekly-usage"));
    } catch (const std::exception &) {
        // Usage is never worth a message: the line says so and a tap tries again.
        text = kUnavailable;
    }
    // Applies to failures too: an older request that fails cannot put "暂不可用" over a newer one.
    if (request != m_request)
        co_return;
    m_loading = false;
    m_usageText = text;
    updateNow();
}

Task<> WeeklyUsageRow::openCards()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The row can be destroyed or given another employee while the dialog is open, so the
    // callbacks hold a guarded pointer and copies of what it showed at the start.
    const QPointer<WeeklyUsageRow> row(this);
    const OrganizationScope scope = m_scope;
    const QString agentId = m_agentId;
    const QString viewerId = m_state.userId();
    const AppState *state = &m_state;
    // The order counts: row is tested first, and the later terms that use the row or the state are
    // skipped once it is null. The viewer's id is compared as well, so a sign-in by someone else
    // ends the match.
    auto sameEmployee = [row, scope, agentId, viewerId, state] {
        return row && scope.current() && row->isCurrent() && row->agentId() == agentId && row->isHuman() &&
               state->userId() == viewerId;
    };
    // The same test applies before opening, so a direct call for a viewer who is not human opens
    // nothing.
    if (!sameEmployee())
        co_return;
    auto onUsed = [row, sameEmployee] {
        if (sameEmployee())
            row->load();
    };
    co_await settled(navigator->open(new QuotaResetCardsDialog(m_state, scope, agentId, sameEmployee, onUsed)));
}

// The layout makes the entry the row's parent, so the row is deleted with it.
WeeklyUsageMenuEntry::WeeklyUsageMenuEntry(WeeklyUsageRow *row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName("weekly-usage-menu-entry");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
}

QSize WeeklyUsageMenuEntry::sizeHint() const
{
    // isHidden() is true only for a row hidden on purpose. isVisible() would also be false while
    // the menu is not yet open, and the entry would then report no size.
    return m_row->isHidden() ? QSize(0, 0) : m_row->sizeHint();
}

} // namespace dravik
