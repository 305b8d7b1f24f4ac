#include "base/errors.h"
#include "core/admin/management_console.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace dravik {

namespace {

TEST(ManagementConsoleTest, TheConsoleSitsBelowTheServiceAddress)
{
    struct Case {
        QString server;
        QString console;
    };
    const QList<Case> cases{
        {"https://chat.example.cn", "https://chat.example.cn/admin/"},
        {"https://chat.example.cn/", "https://chat.example.cn/admin/"},
        {"https://chat.example.cn/api/", "https://chat.example.cn/api/admin/"},
        {"https://chat.example.cn/api///", "https://chat.example.cn/api/admin/"},
        {"http://10.0.0.5:8443/base", "http://10.0.0.5:8443/base/admin/"},
        {"https://user:secret@chat.example.cn/x?token=1#part", "https://chat.example.cn/x/admin/"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(managementConsoleAddress(each.server).toString(), each.console) << each.server.toStdString();
    for (const QString &unusable : {"ftp://chat.example.cn", "chat.example.cn", "https://", ""})
        EXPECT_THROW(managementConsoleAddress(unusable), ArgumentError) << unusable.toStdString();
}

TEST(ManagementConsoleTest, OneAdministeredOrganizationIsEnough)
{
    const auto reply = [](QJsonArray items) { return QJsonObject{{"items", items}}; };
    const QJsonObject member{{"id", "o1"}, {"role", "member"}};
    const QJsonObject admin{{"id", "o2"}, {"role", "admin"}};
    EXPECT_TRUE(administersAnyOrganization(reply({member, admin})));
    EXPECT_FALSE(administersAnyOrganization(reply({member})));
    EXPECT_FALSE(administersAnyOrganization(reply({QJsonObject{{"id", 7}, {"role", "admin"}}})));
    EXPECT_FALSE(administersAnyOrganization(QJsonObject{{"items", "admin"}}));
    EXPECT_FALSE(administersAnyOrganization({}));
}

} // namespace

} // namespace dravik
