// What changed in the versions of this desktop client up to the one installed, as the service publishes them, and
// whether the user has acknowledged the installed version's notes on this machine. One object belongs to one
// signed-in scope (client, session, access and organization); outside it, it answers nothing and tells nobody.
#pragma once

#include "base/task.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class SecureStorage;

struct ReleaseNote {
    QString id;
    QString version;
    QString title;
    QDateTime publishedAt;
    QStringList changes;
    QStringList limitations;

    friend bool operator==(const ReleaseNote &, const ReleaseNote &) = default;
};

// The releases of the reply of GET "/releases" for this platform, up to the installed version, newest first.
// Fails with a FormatError when the list or one of its kept items has the wrong shape.
QList<ReleaseNote> appReleaseNotes(const QJsonObject &reply);

class ReleaseNotes : public QObject {
    Q_OBJECT

public:
    static constexpr auto kPlatform = "windows";
    static inline const QString kLoadFailedText = "暂时无法加载更新日志，请重试";

    using ScopeTest = std::function<bool()>;

    ReleaseNotes(std::shared_ptr<Api> api, std::shared_ptr<SecureStorage> storage, ScopeTest inScope,
                 QObject *parent = nullptr);

    static QString seenKey();

    bool isCurrent() const;
    bool isDisposed() const { return m_disposed; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<ReleaseNote> &releases() const { return m_releases; }
    std::optional<ReleaseNote> installedRelease() const;

    // Starts a load or joins the one under way. Never fails: a failure ends in error().
    Task<> load();
    // The installed version's notes while the user has not acknowledged them; the first call of an object only.
    Task<std::optional<ReleaseNote>> unseenInstalledRelease();
    // True when the acknowledgement was stored and the object is still current; a storage failure is passed on.
    Task<bool> acknowledgeInstalledRelease();

    // Empties the list and tells nobody from now on.
    void dispose();

signals:
    void changed();

private:
    Task<> loadOnce();
    Task<std::optional<ReleaseNote>> findUnseen();
    void notify();

    std::shared_ptr<Api> m_api;
    std::shared_ptr<SecureStorage> m_storage;
    ScopeTest m_inScope;
    bool m_disposed = false;
    bool m_unseenChecked = false;
    std::optional<Task<>> m_loadInFlight;
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<ReleaseNote> m_releases;
};

} // namespace dravik
