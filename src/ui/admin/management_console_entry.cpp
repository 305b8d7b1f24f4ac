/*
 * Shows or hides a row that opens the web console, according to the service's answer about the
 * user's organizations. Every state change is compared with a stored snapshot; a difference hides
 * the row and starts a new check, whose answer counts only if nothing has moved on meanwhile. A
 * click repeats the check before the browser is opened.
 */
#include "ui/admin/management_console_entry.h"

#include "base/errors.h"
#include "core/admin/management_console.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "platform/opener.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/tile.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kSpinnerSize = 18;

} // namespace

ManagementConsoleEntry::ManagementConsoleEntry(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tile(new Tile("管理后台", "授权、外派与审批 · 使用维岚账号登录"))
    , m_mark(new IconView(Icon("open-in-new")))
    , m_spinner(new Spinner(kSpinnerSize))
{
    setObjectName("management-console-entry");
    m_tile->setObjectName("management-console");
    m_tile->setLeading(new IconView(Icon("shield-account", Icon::Shape::Outlined)));
    m_tile->addTrailing(m_mark);
    m_tile->addTrailing(m_spinner);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tile);
    connect(m_tile, &Tile::clicked, this, [this] { openConsole(); });
    connect(&m_state, &AppState::changed, this, &ManagementConsoleEntry::changed);
    update();
    changed();
}

ManagementConsoleEntry::~ManagementConsoleEntry()
{
    ++m_checkSequence;
}

ManagementConsoleEntry::Snapshot ManagementConsoleEntry::takeSnapshot() const
{
    const auto &organization = m_state.organization();
    return {.api = m_state.api(),
            .hadApi = m_state.api() != nullptr,
            .sessionGeneration = qint64(m_state.sessionGeneration()),
            .accessRevision = qint64(m_state.accessRevision()),
            .organizationId = organization ? std::optional(organization->id()) : std::nullopt,
            .connected = m_state.syncConnected()};
}

// The weak pointer locks to null both when there was no api and when the old one is gone, so
// hadApi is compared too: an api that has since vanished then still counts as a change.
bool ManagementConsoleEntry::sameSnapshot() const
{
    const Snapshot now = takeSnapshot();
    return m_snapshot.api.lock() == m_state.api() && m_snapshot.hadApi == now.hadApi &&
           m_snapshot.sessionGeneration == now.sessionGeneration && m_snapshot.accessRevision == now.accessRevision &&
           m_snapshot.organizationId == now.organizationId && m_snapshot.connected == now.connected;
}

bool ManagementConsoleEntry::eligible() const
{
    const auto &user = m_state.user();
    return user && user->isHuman() && !m_state.switchingOrganization();
}

void ManagementConsoleEntry::changed()
{
    // The default generation of -1 means that no snapshot has been taken, so the first call always
    // goes on. An ineligible user also goes on, which hides the row even when the snapshot is the
    // same.
    if (m_snapshot.sessionGeneration >= 0 && sameSnapshot() && eligible())
        return;
    m_snapshot = takeSnapshot();
    m_allowed = false;
    update();
    check();
}

Task<bool> ManagementConsoleEntry::check()
{
    // Each call makes the earlier ones stale. If call 3 is still waiting when call 4 starts, call
    // 3 finds 4 in the counter on its return and leaves m_allowed alone.
    const quint64 sequence = ++m_checkSequence;
    const quint64 generation = m_state.sessionGeneration();
    const auto api = m_snapshot.api.lock();
    if (!api || !eligible())
        co_return false;
    bool result = false;
    try {
        result = administersAnyOrganization(co_await api->get(ApiPath("organizations")));
    } catch (...) {
        // A failed request counts as "administers nothing", so the row stays hidden rather than
        // reporting an error.
        result = false;
    }
    // The session, the api or the user's standing may have changed during the wait, so all are
    // compared again before the answer is used.
    if (sequence != m_checkSequence || m_state.api() != api || m_state.sessionGeneration() != generation || !eligible())
        co_return false;
    m_allowed = result;
    update();
    co_return result;
}

Task<> ManagementConsoleEntry::openConsole()
{
    if (m_opening)
        co_return;
    m_opening = true;
    update();
    std::exception_ptr failure;
    try {
        // Rights may have been lost since the row appeared. A refusal, or an answer overtaken by a
        // newer check, opens nothing and shows no error.
        const bool allowed = co_await check();
        const auto api = m_snapshot.api.lock();
        if (allowed && api) {
            const QUrl address = managementConsoleAddress(api->server());
            try {
                co_await m_state.platform().opener->openUrl(address);
            } catch (const std::exception &) {
                throw FileError("无法打开浏览器");
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showError(*this, failure);
    // Reached after success and failure alike, because the exception was kept above instead of
    // leaving the coroutine; otherwise the tile would stay disabled.
    m_opening = false;
    update();
}

void ManagementConsoleEntry::update()
{
    setVisible(m_allowed);
    m_tile->setEnabled(!m_opening);
    m_mark->setVisible(!m_opening);
    m_spinner->setVisible(m_opening);
}

} // namespace dravik
