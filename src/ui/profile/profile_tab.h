// The "我" tab: the signed-in user's card and the entrances to their own settings (avatar, name, password,
// notifications, the close-window choice), to their organizations, recent calls, connections and the release notes,
// and sign-out. Each entry shows only for the users it is for and follows the state in place.
#pragma once

#include "base/task.h"
#include "core/records/call_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class Entry;
class IconView;
class ManagementConsoleEntry;
class PersonAvatar;
class Spinner;
class Tile;
class WindowCloseController;

class ProfileTab : public QWidget {
    Q_OBJECT

public:
    using OpenCall = std::function<Task<>(CallRecord)>;

    ProfileTab(AppState &state, WindowCloseController *windowClose, OpenCall openCall, QWidget *parent = nullptr);

    // An entry by its key ("avatar", "profile", "password", "organization", "server", "cache", "notifications",
    // "close-window", "connection", "recent-calls", "connections", "push-problem", "client-update", "logout"),
    // whether it shows or not.
    Tile *entry(const QString &key) const;
    bool isOpeningCacheDirectory() const { return m_openingCacheDirectory; }

    // The newer version that the update check found, and the manual update that the entry then runs; without one
    // the entry leads to the release notes.
    void setAvailableUpdate(std::optional<QString> version, std::function<Task<>()> runUpdate = {});

    Task<> openCacheDirectory();
    Task<> recentCalls();
    Task<> logout();

private:
    void addHeader();
    void addEntries();
    void connectEntries();
    Tile *addEntry(const QString &key, const QString &icon, const QString &title, const QString &subtitle = {});
    void setArrow(Tile *tile, bool arrow);
    void updateNow();
    Task<> push(Entry *page);
    Task<> openClientUpdate();

    AppState &m_state;
    QPointer<WindowCloseController> m_windowClose;
    OpenCall m_openCall;
    bool m_openingCacheDirectory = false;
    std::optional<QString> m_availableUpdate;
    std::function<Task<>()> m_runUpdate;

    QVBoxLayout *m_column;
    PersonAvatar *m_avatar;
    QWidget *m_header;
    QHash<QString, Tile *> m_entries;
    QHash<Tile *, IconView *> m_arrows;
    IconView *m_cacheMark;
    Spinner *m_cacheSpinner;
    Button *m_updateNow;
    ManagementConsoleEntry *m_console = nullptr;
};

} // namespace dravik
