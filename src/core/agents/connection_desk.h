// What the connections page knows and does, without its pixels: the nine lists as last read, the error line, the
// busy flag, and every write. A write whose outcome was not confirmed is kept with its exact path and body, and no
// other write is sent until that one has been sent again or the service refused it: a retry re-sends the same
// bytes, so a mail job or rule, which carries an id of the client's making, is never created twice.
//
// Everything it does belongs to the session it was made in: after a sign-out, a sign-in or an organization switch
// its results are dropped without a trace.
#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/agents/connection_records.h"
#include "core/api/api_path.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

class ConnectionDesk : public QObject {
    Q_OBJECT

public:
    static inline const QString kLoadFailed = "无法读取连接与授权，请确认服务端支持此功能后刷新";
    static inline const QString kWritePending = "上一次操作结果尚未确认，请先重试同一操作或刷新核对";
    static inline const QString kRefused = "未执行：请检查授权、连接版本和填写范围后重试";
    static inline const QString kUnconfirmed = "操作结果未确认，请重试同一操作，避免重复创建任务";
    static inline const QString kChatFailed = "暂时无法建立会话，请检查联系人是否到期";
    static inline const QString kChatAdded = "已加入聊天列表，可返回与该员工开始对话";
    static inline const QString kPairingFailed = "配对未确认，请核对公有设备描述与版本";
    static constexpr qint64 kContactApprovalSeconds = 30LL * 24 * 3600;

    // Captures the session as it is now.
    explicit ConnectionDesk(AppState &state, QObject *parent = nullptr);
    ~ConnectionDesk() override;

    bool current() const;
    QList<ConnectionTabRecord> records(ConnectionTab tab) const { return m_records.value(tab); }
    const QString &error() const { return m_error; }
    bool busy() const { return m_busy; }
    bool hasUnconfirmedWrite() const { return m_unconfirmed.has_value(); }

    Task<> load();
    // One POST under the rule of the unconfirmed write.
    Task<> action(ApiPath path, OrderedJson body);
    // The same, to "<collection>/<id>/<verb>"; an id that can't name a record refuses the write.
    Task<> actOn(const char *collection, QString id, const char *verb, OrderedJson body);
    // Sends the unconfirmed write again, unchanged.
    Task<> retry();
    Task<> addContactChat(CredentialContactRecord contact);
    // Registers the protected device that the public description pasted by an administrator names.
    Task<> pair(QString description);

signals:
    void changed();
    // A short message for the notice bar.
    void noticed(const QString &text);

private:
    struct Write {
        ApiPath path;
        OrderedJson body;
    };

    void setBusy(bool busy);
    void setError(const QString &error);
    Task<> readTabs();

    AppState &m_state;
    std::shared_ptr<Api> m_api;
    quint64 m_generation;
    QHash<ConnectionTab, QList<ConnectionTabRecord>> m_records;
    QString m_error;
    bool m_busy = false;
    std::optional<Write> m_unconfirmed;
};

} // namespace dravik
