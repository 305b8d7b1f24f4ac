// The stand-in's device history: the enrolled devices of each member, the relay of /v1/history/ws that forwards
// frames between one member's online devices, and the service's copies of files with their previews and the
// descriptions that the archive checks them by. A device is known by its bearer token. A request for a device that
// is not online is answered by the relay itself with the error "peer_unavailable"; an answer goes back only when it
// comes from the device that was asked.
#pragma once

#include "support/service/domain_routes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

namespace dravik::standin {

class HistoryRelay : public QObject {
    Q_OBJECT

public:
    static inline const QString kSocketPath = "/v1/history/ws";

    explicit HistoryRelay(DomainRoutes::Authenticator authenticate, QObject *parent = nullptr);

    // The policy and device routes, the file routes and the relay's socket.
    void addRoutes(DomainRoutes &routes, Server &server);
    // Asked before a file's description or preview is given to a caller.
    void checkReads(DomainRoutes::FileReadCheck check) { m_readCheck = std::move(check); }

    // One variant of one version of a service file. `extra` is put into its description last, so a test may make
    // it say something else ("expired", "storage_location", even another "size").
    void addFile(const QString &fileId, qint64 version, const QString &variant, const QByteArray &bytes,
                 const QJsonObject &extra = {});
    // The device id of a token, given when the device enrols or first connects.
    QString deviceOf(const QString &token);
    // Frames received and forwarded so far, by type.
    int received(const QString &type) const { return m_received.value(type); }
    int forwarded(const QString &type) const { return m_forwarded.value(type); }

private:
    struct Device {
        QString id;
        QString memberId;
        QString name;
        QPointer<QWebSocket> socket;
    };

    void attach(QWebSocket *socket, const QString &token);
    void relay(QWebSocket *from, const QString &token, const QString &text);
    QJsonObject devicesOf(const QString &callerToken) const;
    QJsonObject description(const DomainCall &call) const;
    void requireReadable(const DomainCall &call) const;

    DomainRoutes::Authenticator m_authenticate;
    DomainRoutes::FileReadCheck m_readCheck;
    // By token.
    QHash<QString, Device> m_devices;
    // The tokens in the order their devices became known, which is the order they are listed in.
    QStringList m_order;
    struct Forwarded {
        QPointer<QWebSocket> requester;
        QPointer<QWebSocket> asked;
    };

    // Each request that went to a device, by request id.
    QHash<QString, Forwarded> m_requests;
    QHash<QString, QJsonObject> m_descriptions;
    // The previews' bytes; the originals' are the stored files'.
    QHash<QString, QByteArray> m_previews;
    QHash<QString, int> m_received;
    QHash<QString, int> m_forwarded;
};

} // namespace dravik::standin
