// Every organization of the signed-in person, to switch to another one, and for an administrator of the current one
// the way to its management. The page keeps the service client it opened with; once another one is in place, its
// pending load and its switch buttons do nothing.
#pragma once

#include "base/task.h"
#include "core/records/organization_record.h"
#include "ui/kit/page.h"

#include <memory>

class QVBoxLayout;

namespace dravik {

class Api;
class AppState;
class Banner;
class Button;
class ProgressBar;
class Spinner;
class Tile;

class OrganizationsPage : public Page {
    Q_OBJECT

public:
    explicit OrganizationsPage(AppState &state, QWidget *parent = nullptr);

    Task<> load();
    Task<> switchTo(OrganizationRecord organization);

    bool isLoading() const { return m_loading; }
    bool isSwitching() const { return m_switching; }
    const QList<OrganizationRecord> &organizations() const { return m_organizations; }

private:
    struct Row {
        QString id;
        Tile *tile;
        Button *switchButton;
        QWidget *currentLabel;
    };

    bool current() const;
    void update();
    void updateRows();

    AppState &m_state;
    std::shared_ptr<Api> m_api;
    bool m_loading = true;
    bool m_switching = false;
    QList<OrganizationRecord> m_organizations;
    QString m_error;

    QWidget *m_content;
    Spinner *m_spinner;
    Tile *m_manage;
    QWidget *m_manageCard;
    Banner *m_errorBanner;
    QVBoxLayout *m_rowsColumn;
    QWidget *m_rowsCard;
    QList<Row> m_rows;
    ProgressBar *m_switchProgress;
};

} // namespace dravik
