// A card on a digital employee's details for administrators: what the agent's host reported about itself beside
// what an administrator declared, which the administrator edits and saves. Nothing typed or loaded is kept on the
// device. A reply that a newer request, the loss of the right or the end of the panel made stale is dropped.
#pragma once

#include "base/task.h"
#include "core/admin/admin_records.h"
#include "core/state/organization_scope.h"

#include <QWidget>

#include <optional>

namespace dravik {

class AppState;
class Button;
class Label;
class ProgressBar;
class TextField;

class RuntimeMetadataPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype kHostTextBytes = 80;
    static constexpr qsizetype kModelBytes = 200;
    static inline const QString kTooLong = QStringLiteral("宿主名称/版本最多80字节，模型最多200字节");

    RuntimeMetadataPanel(AppState &state, QString memberId, QWidget *parent = nullptr);

    Task<> load();
    Task<> save();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QString &error() const { return m_error; }
    TextField &hostName() const { return *m_hostName; }
    TextField &hostVersion() const { return *m_hostVersion; }
    TextField &model() const { return *m_model; }

private:
    bool current() const { return m_scope.canManage(); }
    void apply(const RuntimeMetadataRecord &record);
    void clear();
    void authorityChanged();
    void update();

    AppState &m_state;
    QString m_memberId;
    OrganizationScope m_scope;
    std::optional<RuntimeMetadataRecord> m_record;
    QString m_error;
    bool m_loading = true;
    bool m_saving = false;
    quint64 m_generation = 0;

    QWidget *m_card;
    ProgressBar *m_progress;
    Label *m_noReport;
    QWidget *m_report;
    Label *m_reportTitle;
    Label *m_reportHost;
    Label *m_reportModel;
    Label *m_reportSource;
    Label *m_updatedAt;
    TextField *m_hostName;
    TextField *m_hostVersion;
    TextField *m_model;
    Label *m_errorLine;
    Button *m_save;
    Button *m_refresh;
};

} // namespace dravik
