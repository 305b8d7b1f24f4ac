// The home screen's part in the client update: after its first frame, the installed release's summary and then the
// automatic update check; the newer build found, which the profile tab offers, and the manual update that its entry
// runs.
#pragma once

#include "base/task.h"
#include "core/update/client_update.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace dravik {

class AppState;
class ProfileTab;

class HomeUpdates : public QObject {
    Q_OBJECT

public:
    // Belongs to the home screen.
    HomeUpdates(AppState &state, QWidget &home, ProfileTab &profile);

    const std::optional<AppUpdate> &availableUpdate() const { return m_availableUpdate; }
    bool isChecking() const { return m_checking; }

    Task<> afterFirstFrame();
    // Looks for a newer build without asking anything; one check at a time, failures ignored.
    Task<> refresh();
    Task<> runManualUpdate();

private:
    void setAvailableUpdate(std::optional<AppUpdate> update);

    AppState &m_state;
    QWidget &m_home;
    QPointer<ProfileTab> m_profile;
    std::optional<AppUpdate> m_availableUpdate;
    bool m_checking = false;
};

} // namespace dravik
