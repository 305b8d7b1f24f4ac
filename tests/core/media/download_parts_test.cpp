#include "base/clock.h"
#include "base/time.h"
#include "core/api/download_parts.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(AttachmentSessionParse, TakesOnlyASoundHttpsSessionOfTheConversation)
{
    const ManualClock clock;
    const QJsonObject sound{
        {"conversation_id", "c1"}, {"base_url", "https://edge.example:8443/store//"}, {"token", "edge-token"},
        {"min_bytes", 1024},       {"expires_at", formatTime(now().addSecs(60))},
    };
    const auto session = AttachmentSession::parse(sound, "c1");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->baseUrl.toString(), "https://edge.example:8443/store");
    EXPECT_EQ(session->token, "edge-token");
    EXPECT_EQ(session->minimumBytes, 1024);

    const QList<std::pair<const char *, QJsonValue>> broken{
        {"conversation_id", "c2"},
        {"base_url", "http://edge.example"},
        {"base_url", "https://user:pass@edge.example"},
        {"base_url", "https://edge.example/?a=1"},
        {"base_url", "https://edge.example/#top"},
        {"base_url", "https:///path"},
        {"token", ""},
        {"min_bytes", -1},
        {"min_bytes", 1.5},
        {"expires_at", formatTime(now())},
        {"expires_at", "soon"},
    };
    for (const auto &[key, value] : broken) {
        QJsonObject answer = sound;
        answer.insert(key, value);
        EXPECT_FALSE(AttachmentSession::parse(answer, "c1"))
            << key << " " << value.toVariant().toString().toStdString();
    }
}

TEST(DownloadProbeHeaders, RangesNeedBytesALengthAndAStrongEtag)
{
    const QByteArray digest(64, 'a');
    const auto strong = DownloadProbe::fromHeaders("10", "none, Bytes", '"' + digest + '"');
    EXPECT_TRUE(strong.rangesSupported);
    EXPECT_EQ(strong.contentDigest(), QString(digest));
    EXPECT_FALSE(DownloadProbe::fromHeaders("10", "bytes", "\"" + QByteArray(64, 'A') + "\"").contentDigest());

    EXPECT_FALSE(DownloadProbe::fromHeaders("10", "bytes", "W/\"x\"").rangesSupported);
    EXPECT_FALSE(DownloadProbe::fromHeaders("10", "bytes", "\"a b\"").rangesSupported);
    EXPECT_FALSE(DownloadProbe::fromHeaders("0", "bytes", "\"x\"").rangesSupported);
    EXPECT_FALSE(DownloadProbe::fromHeaders("ten", "bytes", "\"x\"").rangesSupported);
    EXPECT_FALSE(DownloadProbe::fromHeaders("10", std::nullopt, "\"x\"").rangesSupported);
}

} // namespace
} // namespace dravik::test
