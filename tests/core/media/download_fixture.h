// A member signed in to the stand-in service, an edge node beside it, and a folder to download into. The client
// trusts both servers' authorities.
#pragma once

#include "base/digest.h"
#include "base/files.h"
#include "base/units.h"
#include "core/api/api.h"
#include "support/manual_clock.h"
#include "support/service/edge_node.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {

using standin::Fault;
using standin::HttpRequest;
using standin::HttpResponse;

class DownloadFixture : public testing::Test {
protected:
    DownloadFixture()
    {
        const QString authorities = folder.filePath("authorities.pem");
        writeFile(authorities, readFile(service.server().caFile()) + readFile(edge.server().caFile()));
        qputenv("SSL_CERT_FILE", authorities.toUtf8());
        auto &directory = service.domain().directory();
        const auto organization = directory.addOrganization("维岚", "weilan");
        const auto member = directory.addMember(
            {.organizationId = organization, .username = "lin", .password = "password-1234", .displayName = "林"});
        token = directory.issueToken(member);
        api = std::make_unique<Api>(service.address());
        api->setToken(token);
    }

    ~DownloadFixture() override { qunsetenv("SSL_CERT_FILE"); }

    // Bytes that differ from one position to the next, so a misplaced range shows.
    static QByteArray pattern(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + i / 4096) % 251);
        return bytes;
    }

    QString target(const QString &name) const { return folder.filePath("downloads/" + name); }

    // What the destination's folder holds besides the destination itself.
    QStringList leftovers(const QString &destination) const
    {
        QStringList names = QDir(QFileInfo(destination).absolutePath())
                                .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(destination).fileName());
        return names;
    }

    // The Range headers of the content requests that reached the service, in order.
    QList<QByteArray> rangesAsked(const QString &fileId)
    {
        QList<QByteArray> ranges;
        for (const auto &request : service.server().logged("GET", "/v1/files/" + fileId.toUtf8() + "/content"))
            ranges.append(request.header("range").value_or("whole"));
        return ranges;
    }

    ManualClock clock;
    QTemporaryDir folder;
    standin::StandInService service;
    standin::EdgeNode edge{service.files()};
    QString token;
    std::unique_ptr<Api> api;
};

} // namespace dravik::test
