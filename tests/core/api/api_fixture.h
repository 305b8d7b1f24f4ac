// A stand-in server over real TLS and an Api that trusts it, for the tests of the service client.
#pragma once

#include "core/api/api.h"

#include "support/manual_clock.h"
#include "support/service/server.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {

using standin::Fault;
using standin::HttpRequest;
using standin::HttpResponse;

class ApiFixture : public testing::Test {
protected:
    ~ApiFixture() override { qunsetenv("SSL_CERT_FILE"); }

    // Answers every method on the path with the handler's answer, and logs it.
    void answer(const QString &pattern, standin::Handler handler) { server.route("*", pattern, std::move(handler)); }
    void answer(const QString &pattern, const HttpResponse &response)
    {
        answer(pattern, [response](const HttpRequest &) { return response; });
    }

    // The one request the server has received, or a failure.
    HttpRequest onlyRequest() const
    {
        EXPECT_EQ(server.log().size(), 1);
        return server.log().value(0);
    }

    // A file of these bytes in the test's own folder.
    QString makeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    ManualClock clock;
    standin::Server server;
    std::unique_ptr<Api> api = makeApi();

private:
    QTemporaryDir m_folder;

    std::unique_ptr<Api> makeApi()
    {
        qputenv("SSL_CERT_FILE", server.caFile().toUtf8());
        return std::make_unique<Api>(server.address() + "/");
    }
};

} // namespace dravik::test
