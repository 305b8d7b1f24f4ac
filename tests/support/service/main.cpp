// The stand-in service as a program, for trying the client by hand: it serves on loopback until it is killed.
// It prints, as one line of JSON, its address, the file of the certificate authority to trust and a sign-in.
#include "base/ids.h"
#include "support/service/stand_in_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr qsizetype kPasswordBytes = 9;

// One small organization to sign in to; made afresh, with a new password, at every start.
QJsonObject seed(dravik::standin::ServiceDomain &domain)
{
    auto &directory = domain.directory();
    const auto password = dravik::newHexId(kPasswordBytes);
    const auto organizationId = directory.addOrganization("维岚演示", "demo");
    const auto adminId = directory.addMember({.organizationId = organizationId,
                                              .username = "admin",
                                              .password = password,
                                              .displayName = "管理员",
                                              .role = "admin"});
    const auto colleagueId =
        directory.addMember({.organizationId = organizationId, .username = "colleague", .displayName = "同事"});
    const auto conversationId = domain.conversations().addDirect(adminId, colleagueId);
    domain.conversations().post(conversationId, colleagueId, "text", {{"text", "你好"}});
    return {{"org_slug", "demo"}, {"username", "admin"}, {"password", password}};
}

int g_stopPipe[2] = {-1, -1};

void stopSoon(int)
{
    const char stop = 1;
    [[maybe_unused]] const auto written = ::write(g_stopPipe[1], &stop, 1);
}

// Ends the event loop on SIGTERM and SIGINT, so that the authority's temporary folder is removed.
void quitOnSignals(QCoreApplication &application)
{
    if (::pipe(g_stopPipe) != 0)
        qFatal("cannot make a pipe");
    auto *notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    std::signal(SIGTERM, stopSoon);
    std::signal(SIGINT, stopSoon);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The stand-in service on loopback.");
    parser.addHelpOption();
    const QCommandLineOption infoFile("info", "Also write the line of JSON to <file>.", "file");
    parser.addOption(infoFile);
    parser.process(application);
    quitOnSignals(application);

    dravik::standin::StandInService service;
    const QJsonObject info{
        {"address", service.address()},
        {"ca_file", service.server().caFile()},
        {"sign_in", seed(service.domain())},
    };
    const auto line = QJsonDocument(info).toJson(QJsonDocument::Compact) + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    if (parser.isSet(infoFile)) {
        QFile file(parser.value(infoFile));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(line) != line.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    return application.exec();
}
