// The profile's row that opens the service's web administration console in the browser. It shows only to a human
// user who administers at least one of their organizations, which it asks the service again after every change of
// session, organization, rights or connection, and hides meanwhile; a stale answer never shows or hides it.
#pragma once

#include "base/task.h"

#include <QWidget>

#include <memory>

namespace dravik {

class Api;
class AppState;
class Spinner;
class Tile;
class IconView;

class ManagementConsoleEntry : public QWidget {
    Q_OBJECT

public:
    explicit ManagementConsoleEntry(AppState &state, QWidget *parent = nullptr);
    ~ManagementConsoleEntry() override;

    bool isAllowed() const { return m_allowed; }
    bool isOpening() const { return m_opening; }
    Tile &tile() const { return *m_tile; }

    Task<bool> check();
    Task<> openConsole();

private:
    struct Snapshot {
        std::weak_ptr<Api> api;
        bool hadApi = false;
        qint64 sessionGeneration = -1;
        qint64 accessRevision = -1;
        std::optional<QString> organizationId;
        bool connected = false;
    };

    Snapshot takeSnapshot() const;
    bool sameSnapshot() const;
    bool eligible() const;
    void changed();
    void update();

    AppState &m_state;
    Snapshot m_snapshot;
    quint64 m_checkSequence = 0;
    bool m_allowed = false;
    bool m_opening = false;
    Tile *m_tile;
    IconView *m_mark;
    Spinner *m_spinner;
};

} // namespace dravik
