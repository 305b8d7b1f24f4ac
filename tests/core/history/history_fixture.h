// One member's account on the stand-in service, with as many devices as a test needs: each its own token, client,
// store on disk and media archive. Messages and events are made here, so that tests name only what they are about.
#pragma once

#include "base/digest.h"
#include "base/ids.h"
#include "core/api/api.h"
#include "core/history/history_files.h"
#include "core/records/event_record.h"
#include "core/store/local_store.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {

struct Device {
    QString token;
    std::shared_ptr<Api> api;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<HistoryFiles> files;
    bool current = true;
};

class HistoryFixture : public testing::Test {
protected:
    HistoryFixture()
    {
        qputenv("SSL_CERT_FILE", service.server().caFile().toUtf8());
        const auto organization = service.domain().directory().addOrganization("维岚", "weilan");
        memberId = service.domain().directory().addMember(
            {.organizationId = organization, .username = "lin", .password = "password-1234", .displayName = "林"});
    }

    ~HistoryFixture() override
    {
        for (auto &device : devices) {
            device->files->stop();
            wait(device->store->close());
        }
        qunsetenv("SSL_CERT_FILE");
    }

    Device &addDevice()
    {
        auto device = std::make_unique<Device>();
        device->token = service.domain().directory().issueToken(memberId);
        device->api = std::make_shared<Api>(service.address());
        device->api->setToken(device->token);
        const QString name = QString("device%1").arg(devices.size());
        device->store = wait(LocalStore::open(LocalStore::databasePath(folder.path(), name)));
        device->files = makeFiles(*device);
        devices.push_back(std::move(device));
        return *devices.back();
    }

    std::shared_ptr<HistoryFiles> makeFiles(Device &device)
    {
        auto files = std::make_shared<HistoryFiles>(device.api, device.store, [&device] { return device.current; });
        wait(files->initialize());
        return files;
    }

    static QJsonObject message(qint64 seq, const QString &kind = "text", const QJsonObject &body = {{"text", "你好"}},
                               const QString &conversationId = "c1")
    {
        return {{"id", QString("m%1-%2").arg(conversationId).arg(seq)},
                {"conversation_id", conversationId},
                {"seq", seq},
                {"kind", kind},
                {"body", body}};
    }

    static QJsonObject media(const QString &fileId, qint64 version = 1)
    {
        return {{"file_id", fileId}, {"file_version", version}, {"name", fileId + ".jpg"}};
    }

    static EventRecord created(qint64 id, const QJsonObject &message)
    {
        return EventRecord(QJsonObject{{"id", id},
                                       {"type", "message.created"},
                                       {"conversation_id", message.value("conversation_id")},
                                       {"data", message}});
    }

    // A file of these bytes in the test's own folder.
    QString makeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The description the service would give of these bytes.
    static HistoryFileMetadata describe(const QString &fileId, qint64 version, const QString &variant,
                                        const QByteArray &bytes)
    {
        return HistoryFileMetadata(QJsonObject{{"file_id", fileId},
                                               {"version", version},
                                               {"variant", variant},
                                               {"size", bytes.size()},
                                               {"sha256", sha256Hex(bytes)},
                                               {"expired", false}});
    }

    // Archives the bytes on the device as if it had fetched them.
    void archive(Device &device, const QString &fileId, qint64 version, const QString &variant, const QByteArray &bytes)
    {
        wait(device.files->install(describe(fileId, version, variant, bytes), makeFile(newHexId(), bytes)));
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qsizetype requests(const QByteArray &rawPath) { return service.server().logged("GET", rawPath).size(); }

    ManualClock clock;
    standin::StandInService service;
    QString memberId;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<Device>> devices;
};

} // namespace dravik::test
