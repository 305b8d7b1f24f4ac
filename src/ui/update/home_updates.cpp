/*
 * Holds the newer build known to the home screen and passes it on to the profile tab. The
 * automatic check and refresh() both store what they find through setAvailableUpdate, which gives
 * the tab a callback to runManualUpdate; that asks the user and then refreshes.
 */
#include "ui/update/home_updates.h"

#include "core/state/app_state.h"
#include "ui/profile/profile_tab.h"
#include "ui/update/client_update_check.h"
#include "ui/update/installed_release_summary.h"

namespace dravik {

HomeUpdates::HomeUpdates(AppState &state, QWidget &home, ProfileTab &profile)
    : QObject(&home)
    , m_state(state)
    , m_home(home)
    , m_profile(&profile)
{
}

Task<> HomeUpdates::afterFirstFrame()
{
    if (const auto notes = m_state.releaseNotes())
        co_await settled(showInstalledReleaseSummary(m_home, &m_state, notes));
    // The prompt comes after the summary, never over it.
    const std::optional<AppUpdate> found = co_await maybePromptClientUpdate(m_state, &m_home, false);
    // An empty result can also mean a failed or skipped check, so it does not clear a build that
    // is already known.
    if (found)
        setAvailableUpdate(found);
}

Task<> HomeUpdates::refresh()
{
    const std::shared_ptr<Api> api = m_state.api();
    if (!api || m_checking)
        co_return;
    m_checking = true;
    try {
        const std::optional<AppUpdate> found = co_await fetchClientUpdate(api);
        // An answer fetched for an earlier session is dropped. Here an empty answer does mean that
        // there is no newer build, and it clears the entry.
        if (m_state.api() == api)
            setAvailableUpdate(found);
    } catch (const std::exception &) {
        // The next look goes on from what was known.
    }
    m_checking = false;
}

Task<> HomeUpdates::runManualUpdate()
{
    co_await maybePromptClientUpdate(m_state, &m_home, true);
    co_await refresh();
}

void HomeUpdates::setAvailableUpdate(std::optional<AppUpdate> update)
{
    m_availableUpdate = std::move(update);
    // The tab may be gone already; the value is stored all the same for availableUpdate().
    if (!m_profile)
        return;
    if (m_availableUpdate)
        m_profile->setAvailableUpdate(m_availableUpdate->version, [this] { return runManualUpdate(); });
    else
        m_profile->setAvailableUpdate(std::nullopt);
}

} // namespace dravik
