// A signed-in application state against the stand-in service over real TLS, with the real store and avatar cache
// on disk, for the avatars and pickers that screens share. Colleagues' pictures are plain colours, so a test can
// tell from one pixel which picture an avatar shows.
#pragma once

#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/state/app_state.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/test_state.h"
#include "support/wait.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace dravik::test {

class AvatarFixture : public testing::Test {
protected:
    AvatarFixture();
    ~AvatarFixture() override;

    static void SetUpTestSuite();

    // 销售部 with bob, and under it 华东区 with carol, a third colleague.
    void seedDepartments();
    void signIn(const QString &username = "alice");
    void signOut();
    // Ends the state as quitting the program does, and starts a fresh one on the same storage and folders, which
    // restores the stored session.
    void restart();
    // Gives the member a picture of one colour on the service and tells the state the new record.
    void givePicture(const QString &memberId, const QColor &color);
    // Only on the service, before signing in.
    void seedPicture(const QString &memberId, const QColor &color);
    void seedPicture(const QString &memberId, const QImage &image);
    // Waits until the state has applied every event the service logged for alice, so that none arrives later and
    // brings back a record older than one a test told the state directly.
    void takeInEvents();
    // The member's record as the service holds it now.
    MemberRecord serviceRecord(const QString &memberId);
    qsizetype avatarRequests(const QString &memberId);

    // The widget painted at the pixel ratio; its pixel at the logical point.
    static QImage render(QWidget &widget, qreal ratio = 1);
    static QColor pixel(const QImage &image, QPointF logical);
    static bool near(const QColor &a, const QColor &b);

    standin::ServiceDomain &domain() { return m_service.domain(); }
    standin::Server &server() { return m_service.server(); }
    AppState &state() { return *m_state; }
    AvatarCache &cache() { return m_state->avatars(); }

    ManualClock m_clock;
    TestPlatform m_platform;
    standin::StandInService m_service;
    QString m_organizationId;
    QString m_aliceId;
    QString m_bobId;
    QString m_agentId;
    QString m_directId;
    QString m_salesId;
    QString m_eastId;
    QString m_carolId;

private:
    TestState m_state;
};

} // namespace dravik::test
