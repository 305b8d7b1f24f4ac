// The stand-in service as a program, for trying the client by hand: it serves on loopback until it is killed.
// It prints, as one line of JSON, its address, the file of the certificate authority to trust and a sign-in; with
// --demo, the demo organization's accounts and a session of its administrator instead.
#include "base/ids.h"
#include "support/service/demo_agent_inputs.h"
#include "support/service/demo_board.h"
#include "support/service/demo_organization.h"
#include "support/service/demo_releases.h"
#include "support/service/demo_showcase.h"
#include "support/service/stand_in_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr qsizetype kPasswordBytes = 9;
constexpr int kInvitationDays = 7;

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

// The accounts to sign in with, as the demo prints them.
QJsonArray accountsOf(const dravik::standin::DemoOrganization &demo)
{
    QJsonArray accounts;
    for (const auto &account : demo.accounts) {
        accounts.append(QJsonObject{{"organization", account.organizationName},
                                    {"org_slug", account.slug},
                                    {"username", account.username},
                                    {"password", account.password},
                                    {"display_name", account.displayName},
                                    {"role", account.role}});
    }
    return accounts;
}

// The text an administrator hands a person to join the demo's first organization from a second client.
QString invitationOf(dravik::standin::StandInService &service, const dravik::standin::DemoOrganization &demo)
{
    const auto organization = service.domain().directory().organization(demo.organizationId);
    const QJsonObject invitation{
        {"type", "human_invitation"},
        {"version", 1},
        {"server_url", service.address()},
        {"org_slug", organization.value("slug")},
        {"org_name", organization.value("name")},
        {"invite_token", demo.inviteToken},
        {"expires_at", QDateTime::currentDateTimeUtc().addDays(kInvitationDays).toString(Qt::ISODate)},
    };
    return QString::fromUtf8(QJsonDocument(invitation).toJson(QJsonDocument::Compact));
}

// A session of the demo's administrator, for a client that is signed in without its sign-in page.
QJsonObject sessionOf(dravik::standin::StandInService &service, const dravik::standin::DemoOrganization &demo)
{
    const auto token = service.domain().directory().issueToken(demo.userId);
    return {{"server", service.address()}, {"token", token}};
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

struct Options {
    quint16 port = 0;
    bool demo = false;
    QString infoFile;
    QString logFile;
};

// Exits with a message on options it doesn't know or a port that is no port.
Options parseOptions(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("The stand-in service on loopback.");
    parser.addHelpOption();
    const QCommandLineOption infoFile("info", "Also write the line of JSON to <file>.", "file");
    const QCommandLineOption port("port", "Serve on <port>; a free one when it is 0.", "port", "0");
    const QCommandLineOption demo("demo", "Seed the demo organization.");
    const QCommandLineOption logFile("log", "Append the method and path of every request to <file>.", "file");
    parser.addOptions({infoFile, port, demo, logFile});
    parser.process(application);
    bool valid = false;
    Options options{.port = parser.value(port).toUShort(&valid), .demo = parser.isSet(demo)};
    if (!valid) {
        std::fputs("stand-in: --port takes a number from 0 to 65535\n", stderr);
        std::exit(2);
    }
    options.infoFile = parser.value(infoFile);
    options.logFile = parser.value(logFile);
    return options;
}

// One line a request, written at once, so that a test outside the process can follow what its client asked for.
void logRequests(dravik::standin::Server &server, const QString &path)
{
    auto *file = new QFile(path, &server);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        qFatal("cannot write %s", qPrintable(path));
    QObject::connect(&server, &dravik::standin::Server::requestReceived, file,
                     [file](const dravik::standin::HttpRequest &request) {
                         file->write(request.method + ' ' + request.rawPath + '\n');
                         file->flush();
                     });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto options = parseOptions(application);
    quitOnSignals(application);

    dravik::standin::StandInService service(options.port);
    if (!options.logFile.isEmpty())
        logRequests(service.server(), options.logFile);
    QJsonObject info{
        {"address", service.address()},
        {"ca_file", service.server().caFile()},
    };
    dravik::standin::DemoOrganization demo;
    if (options.demo) {
        demo = dravik::standin::seedDemoOrganization(service.domain());
        dravik::standin::seedDemoFiles(service.fileTree(), demo.organizationId);
        dravik::standin::seedDemoBoard(service.domain(), service.feedback(), service.quotas(), service.files(), demo);
        dravik::standin::seedDemoShowcase(service, demo);
        dravik::standin::seedDemoAgentInputs(service.domain(), service.agentInputs(), demo);
        dravik::standin::seedDemoReleases(service.releases());
        info.insert("accounts", accountsOf(demo));
        info.insert("session", sessionOf(service, demo));
        info.insert("human_invitation", invitationOf(service, demo));
    } else {
        info.insert("sign_in", seed(service.domain()));
    }
    const auto line = QJsonDocument(info).toJson(QJsonDocument::Compact) + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    if (!options.infoFile.isEmpty()) {
        QFile file(options.infoFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(line) != line.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    return application.exec();
}
