/*
 * Runs the avatar cache with real Api clients against a local HTTPS server and judges it by three
 * traces: the pictures it returns, the requests in the server's log and the files below the
 * support folder. A test signs in first, which binds the cache to one client, its token and user
 * u1; loads for anything else give nothing. The request count tells a download from an answer out
 * of memory or disk. Tests of overtaken loads hold the server's answer back on a manual clock,
 * change the session in between and then let the answer through.
 */
#include "core/avatars/avatar_cache.h"

#include "base/files.h"
#include "base/text.h"
#include "core/api/api.h"
#include "support/manual_clock.h"
#include "support/service/server.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>
#include <QSet>

namespace dravik::test {
namespace {

using standin::Fault;
using standin::HttpRequest;
using standin::HttpResponse;

// The server fills {member} into request.params, so one route, and one fault set on it, covers the
// avatars of all members.
constexpr auto kAvatarRoute = "/v1/members/{member}/avatar";
constexpr Duration kSlowAnswer = 1s;

// The service's answer for a member's avatar: bytes that name both ids, so a mix-up shows.
QByteArray picture(const QString &memberId, const QString &avatarId)
{
    return "png:" + memberId.toUtf8() + ":" + avatarId.toUtf8();
}

// The order of the members matters: m_support is read from m_platform, and m_cache comes last so
// that it is destroyed first, while the server and the list its callback appends to still exist.
class AvatarCacheTest : public testing::Test {
protected:
    AvatarCacheTest()
    {
        // The variable points TLS in this process at the test server's CA. The destructor unsets
        // it so that later tests do not inherit the path of a file that belongs to this server.
        qputenv("SSL_CERT_FILE", m_server.caFile().toUtf8());
        m_server.route("GET", kAvatarRoute, [this](const HttpRequest &request) {
            const auto member = request.params.value("member");
            // Tests put member ids into this set to turn their avatars into a 404; it is looked up
            // per request, so a change counts from the next one.
            if (m_withoutAvatar.contains(member))
                return HttpResponse::error(404, "not_found", "头像不存在");
            return HttpResponse::bytes(picture(member, request.queryValue("v").value_or("")), "image/png");
        });
        m_cache.setOnNotFound([this](const QString &memberId) { m_notFound.append(memberId); });
    }

    ~AvatarCacheTest() override { qunsetenv("SSL_CERT_FILE"); }

    std::unique_ptr<Api> client(const QString &token) const
    {
        auto api = std::make_unique<Api>(m_server.address());
        api->setToken(token);
        return api;
    }

    // A client of user u1, to which the cache is bound as a beginning session binds it.
    std::unique_ptr<Api> signIn(const QString &token, bool preserveOrganizations = false)
    {
        auto api = client(token);
        // The cache gets a plain pointer while the caller owns the client, so the result must be
        // kept for as long as its loads should succeed.
        m_cache.bind(api.get(), "u1", preserveOrganizations);
        return api;
    }

    qsizetype downloads(const QString &memberId) const
    {
        // The id is encoded as it appears in the request path, so "team/a:1" does not count as two
        // path segments. A request is logged on arrival, even while a fault still delays its
        // answer; the tests use that to know a download is under way.
        return m_server.logged("GET", "/v1/members/" + encodeUriComponent(memberId) + "/avatar").size();
    }

    QString cacheFolder() const { return m_support + "/avatar-cache"; }

    QString fileOf(const Api &api, const QString &userId, const QString &memberId, const QString &avatarId) const
    {
        return cacheFolder() + "/" + avatarDiskKey(avatarScope(api.server(), userId), memberId, avatarId);
    }

    std::optional<QByteArray> load(Api &api, const QString &memberId, const QString &avatarId)
    {
        return wait(m_cache.load(&api, "u1", memberId, avatarId));
    }

    TestPlatform m_platform;
    QString m_support = m_platform.platform().folders.applicationSupport;
    standin::Server m_server;
    QSet<QString> m_withoutAvatar;
    QStringList m_notFound;
    AvatarCache m_cache{[this] { return m_support; }};
};

TEST_F(AvatarCacheTest, SharesOneDownloadAndKeepsItForTheNextRun)
{
    const auto api = signIn("t1");
    const QString member = "team/a:1";
    // Both loads start before either is waited for, so the second finds the first one's download
    // running and has to join it.
    const auto first = m_cache.load(api.get(), "u1", member, "v1");
    const auto second = m_cache.load(api.get(), "u1", member, "v1");
    EXPECT_EQ(wait(first), picture(member, "v1"));
    EXPECT_EQ(wait(second), picture(member, "v1"));
    EXPECT_EQ(load(*api, member, "v1"), picture(member, "v1"));
    EXPECT_EQ(downloads(member), 1);
    EXPECT_EQ(readFile(fileOf(*api, "u1", member, "v1")), picture(member, "v1"));
    // The slash and the colon each become an underscore, so the id "team/a:1" makes one folder and
    // not two levels.
    EXPECT_TRUE(fileOf(*api, "u1", member, "v1").endsWith("/team_a_1/v1.img"));

    // A new cache object starts with empty memory, so an unchanged request count means the picture
    // came from the file.
    AvatarCache restarted([this] { return m_support; });
    const auto again = client("t1");
    restarted.bind(again.get(), "u1");
    EXPECT_EQ(wait(restarted.load(again.get(), "u1", member, "v1")), picture(member, "v1"));
    EXPECT_EQ(downloads(member), 1);

    // A full sign-out of the next run leaves nothing of the account behind.
    AvatarCache signingOut([this] { return m_support; });
    // This cache was neither bound nor used for a load, so clear() has to find the folder by
    // itself.
    wait(signingOut.clear());
    EXPECT_TRUE(QDir(cacheFolder()).isEmpty());
}

TEST_F(AvatarCacheTest, GivesNothingForAnEmptyIdOrOutsideItsSession)
{
    const auto api = signIn("t1");
    EXPECT_EQ(load(*api, "", "v1"), std::nullopt);
    EXPECT_EQ(load(*api, "m1", ""), std::nullopt);
    EXPECT_EQ(wait(m_cache.load(api.get(), "", "m1", "v1")), std::nullopt);

    // A load neither binds the cache nor fetches for a client, token or user it is not bound to.
    const auto generation = m_cache.generation();
    // Token and user match the binding here, but the client is a different object, and that alone
    // is enough to get nothing.
    const auto stranger = client("t1");
    EXPECT_EQ(wait(m_cache.load(stranger.get(), "u1", "m1", "v1")), std::nullopt);
    EXPECT_EQ(wait(m_cache.load(api.get(), "u2", "m1", "v1")), std::nullopt);
    api->setToken("t2");
    EXPECT_EQ(load(*api, "m1", "v1"), std::nullopt);
    m_cache.detach();
    // With the old token back in place, client, token and user all match again, so the empty
    // result can come from detach() alone.
    api->setToken("t1");
    EXPECT_EQ(load(*api, "m1", "v1"), std::nullopt);
    // The one step is that of detach(): refused loads and a changed token on the client leave the
    // generation alone.
    EXPECT_EQ(m_cache.generation(), generation + 1);
    EXPECT_TRUE(m_server.log().isEmpty());
}

// Each case starts a download, changes the session while the answer is held back and then asks for
// the same picture again. The first load must end empty and the second must fetch for itself,
// although both wanted the same bytes.
TEST_F(AvatarCacheTest, DropsADownloadOvertakenByASessionChange)
{
    const struct {
        const char *name;
        std::function<void(AvatarCache &, Api &)> change;
    } cases[] = {
        {"invalidate", [](AvatarCache &cache, Api &) { cache.invalidate("m1"); }},
        {"clear", [](AvatarCache &cache, Api &) { cache.clear(); }},
        {"detach and bind again",
         [](AvatarCache &cache, Api &api) {
             // Client, token and user are the same afterwards, yet the running load belongs to the
             // earlier binding and is dropped.
             cache.detach();
             cache.bind(&api, "u1");
         }},
        {"new token",
         [](AvatarCache &cache, Api &api) {
             api.setToken("t2");
             cache.bind(&api, "u1");
         }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // The server's delay runs on this clock, so both downloads stay open until advance() lets
        // one second pass.
        ManualClock clock;
        m_server.clearLog();
        const auto api = signIn("t1");
        m_server.faultRoute("GET", kAvatarRoute, Fault::delayBy(kSlowAnswer));
        // The case name doubles as the avatar id, so no case can be answered with a picture that
        // an earlier one left in memory or on disk.
        const auto loading = m_cache.load(api.get(), "u1", "m1", each.name);
        // The change must hit a download that has already reached the server; made sooner, it
        // would test a load that had not begun.
        waitUntil([&] { return downloads("m1") == 1; });
        each.change(m_cache, *api);
        // Nobody joins the stale download.
        const auto next = m_cache.load(api.get(), "u1", "m1", each.name);
        // A second request proves that the new load did not wait for the overtaken one.
        waitUntil([&] { return downloads("m1") == 2; });
        clock.advance(kSlowAnswer);
        EXPECT_EQ(wait(loading), std::nullopt);
        EXPECT_EQ(wait(next), picture("m1", each.name));
        m_server.clearFaults();
    }
}

TEST_F(AvatarCacheTest, DropsALoadWhoseClientIsGone)
{
    auto api = signIn("t1");
    const auto loading = m_cache.load(api.get(), "u1", "m1", "v1");
    // Nothing has waited since load(), so the client disappears before a request goes out; the
    // load has to notice this rather than use the dead pointer.
    api.reset();
    EXPECT_EQ(wait(loading), std::nullopt);
    EXPECT_TRUE(m_server.log().isEmpty());
}

TEST_F(AvatarCacheTest, WritesNothingForADroppedDownload)
{
    ManualClock clock;
    const auto api = signIn("t1");
    m_server.faultRoute("GET", kAvatarRoute, Fault::delayBy(kSlowAnswer));
    const auto loading = m_cache.load(api.get(), "u1", "m1", "v1");
    waitUntil([&] { return downloads("m1") == 1; });
    m_cache.invalidate("m1");
    clock.advance(kSlowAnswer);
    EXPECT_EQ(wait(loading), std::nullopt);
    // The answer did arrive after the invalidation. Had it been written, the next run would find a
    // picture that was meant to be forgotten.
    EXPECT_FALSE(QFileInfo::exists(fileOf(*api, "u1", "m1", "v1")));
}

TEST_F(AvatarCacheTest, RebindingWipesForAnotherAccountOnly)
{
    auto api = signIn("t1");
    ASSERT_TRUE(load(*api, "m1", "v1"));
    const auto file = fileOf(*api, "u1", "m1", "v1");
    ASSERT_TRUE(QFileInfo::exists(file));

    // Another client object of the same session: memory goes, the disk stays.
    const auto generation = m_cache.generation();
    // The right side runs first: the new client is made and bound before the assignment destroys
    // the old one.
    api = signIn("t1");
    EXPECT_EQ(load(*api, "m1", "v1"), picture("m1", "v1"));
    EXPECT_GT(m_cache.generation(), generation);
    // Memory was emptied by the new binding, so a count of still 1 shows that the file answered.
    EXPECT_EQ(downloads("m1"), 1);

    // An organization switch that keeps the organizations keeps the disk too.
    const auto switched = signIn("t2", true);
    // A wipe runs in the background, so the file's existence says something only after a wrong
    // wipe has had time to happen.
    settle();
    EXPECT_TRUE(QFileInfo::exists(file));

    // A new token of an ordinary sign-in wipes both.
    const auto renewed = signIn("t3");
    // The wipe is not finished when bind() returns, hence the wait. The load after it finds
    // neither memory nor file and makes the second request.
    waitUntil([&] { return !QFileInfo::exists(file); });
    EXPECT_EQ(load(*renewed, "m1", "v1"), picture("m1", "v1"));
    EXPECT_EQ(downloads("m1"), 2);
}

TEST_F(AvatarCacheTest, FetchesAgainOverAnOddSizedFile)
{
    const auto api = signIn("t1");
    const auto file = fileOf(*api, "u1", "m1", "v1");
    makeFolder(QFileInfo(file).path());
    // The sizes lie just outside what the disk accepts, 1 to 2,097,152 bytes: an empty file and
    // one that is a single byte too long.
    for (const qint64 size : {0LL, 2LL * 1024 * 1024 + 1}) {
        writeFile(file, QByteArray(size, 'x'));
        // Binding again empties memory but keeps the disk. Without it the second round would be
        // answered from the first round's download and would not look at the file.
        m_cache.detach();
        m_cache.bind(api.get(), "u1");
        EXPECT_EQ(load(*api, "m1", "v1"), picture("m1", "v1")) << size;
        EXPECT_EQ(readFile(file), picture("m1", "v1")) << size;
    }
    EXPECT_EQ(downloads("m1"), 2);
}

TEST_F(AvatarCacheTest, InvalidatingForgetsTheMembersPictures)
{
    const auto api = signIn("t1");
    ASSERT_TRUE(load(*api, "m1", "v1"));
    // The id m10 begins with m1, so it would be lost as well if invalidation compared ids without
    // their end.
    ASSERT_TRUE(load(*api, "m10", "v1"));
    m_cache.invalidate("m1");
    // The member's whole folder goes, with each avatar version in it, and this happens after
    // invalidate() has returned.
    waitUntil([&] { return !QFileInfo::exists(QFileInfo(fileOf(*api, "u1", "m1", "v1")).path()); });
    EXPECT_TRUE(QFileInfo::exists(fileOf(*api, "u1", "m10", "v1")));

    EXPECT_EQ(load(*api, "m1", "v1"), picture("m1", "v1"));
    EXPECT_EQ(load(*api, "m10", "v1"), picture("m10", "v1"));
    EXPECT_EQ(downloads("m1"), 2);
    EXPECT_EQ(downloads("m10"), 1);
}

TEST_F(AvatarCacheTest, ReportsAMissingAvatarAndFails)
{
    const auto api = signIn("t1");
    m_withoutAvatar.insert("m1");
    const auto error = failure<ApiException>(m_cache.load(api.get(), "u1", "m1", "v1"));
    EXPECT_EQ(error.status(), 404);
    EXPECT_EQ(m_notFound, QStringList{"m1"});

    // Only a current load reports it.
    m_server.faultRoute("GET", kAvatarRoute, Fault::delayBy(kSlowAnswer));
    ManualClock clock;
    const auto stale = m_cache.load(api.get(), "u1", "m1", "v2");
    // The first load's 404 was request number one, so a count of 2 means that the stale load has
    // reached the server.
    waitUntil([&] { return downloads("m1") == 2; });
    m_cache.invalidate("m1");
    clock.advance(kSlowAnswer);
    // The overtaken load still fails with the 404, but the callback stays quiet, so the list keeps
    // its single entry.
    failure<ApiException>(stale);
    EXPECT_EQ(m_notFound, QStringList{"m1"});
}

} // namespace
} // namespace dravik::test
