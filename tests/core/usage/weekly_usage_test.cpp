/*
 * Feeds usage records and reset card data through the weekly usage code and compares the exact
 * text a person would see. The usage tests go through usageOf, which turns a FormatError into
 * text, so accepted and refused records are compared in the same way. The reset card tests cover
 * the expiry text, fields that must be refused and the message for each way a use can end. The
 * tests share no state.
 */
#include "base/errors.h"
#include "base/json.h"
#include "core/usage/weekly_usage.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

// The prefix keeps an error's message apart from a normal result. An exception of another type
// isn't caught here and fails the test.
QString usageOf(const QByteArray &record)
{
    try {
        return weeklyUsageText(json::parseObject(record));
    } catch (const FormatError &error) {
        return "refused: " + error.message();
    }
}

TEST(WeeklyUsage, ShowsTheTruncatedShareOfTheBudgetInUse)
{
    // 2500 of 1000000 is 0.25%, which truncates to 0 but shows as "<1%" because something was
    // used. 999 of 1000 is 99.9% and shows 99. In the last case dividing before multiplying would
    // end in 200 instead of 233.
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"limit_cost_micros":1000000,"used_cost_micros":2500})", "<1% 已用"},
        {R"({"limit_cost_micros":1000000,"used_cost_micros":0})", "0% 已用"},
        {R"({"limit_cost_micros":1000000,"used_cost_micros":1500000})", "150% 已用"},
        {R"({"limit_cost_micros":0,"limit_tokens":1000,"used_tokens":999})", "99% 已用"},
        {R"({"limit_cost_micros":null,"limit_tokens":1000,"used_tokens":1000})", "100% 已用"},
        {R"({"limit_tokens":0})", "未设上限"},
        {R"({"limit_cost_micros":0,"limit_tokens":0,"used_cost_micros":-1})", "未设上限"},
        // The cost pair wins whenever it has a limit; the token pair is then not read.
        {R"({"limit_cost_micros":200,"used_cost_micros":50,"limit_tokens":"x"})", "25% 已用"},
        // Used times 100 leaves the 64-bit range here.
        {R"({"limit_cost_micros":9223372036854775807,"used_cost_micros":9223372036854775806})", "99% 已用"},
        {R"({"limit_cost_micros":1,"used_cost_micros":9223372036854775807})", "922337203685477580700% 已用"},
        {R"({"limit_tokens":3,"used_tokens":9223372036854775807})", "307445734561825860233% 已用"},
    };
    for (const auto &[record, shown] : cases)
        EXPECT_EQ(usageOf(record), shown) << record.toStdString();
}

TEST(WeeklyUsage, RefusesRecordsOfTheWrongShape)
{
    // A missing cost limit is accepted elsewhere, but once the cost pair has no limit, the token
    // limit must be present. A limit of -5 is refused and doesn't count as unlimited.
    const QByteArray cases[] = {
        R"({"limit_cost_micros":1.5,"used_cost_micros":1})",
        R"({"limit_cost_micros":100,"used_cost_micros":-1})",
        R"({"limit_cost_micros":100})",
        R"({"limit_cost_micros":"100","used_cost_micros":1})",
        R"({"limit_cost_micros":0,"used_tokens":1})",
        R"({"limit_cost_micros":-5,"limit_tokens":0})",
        R"({"limit_tokens":10,"used_tokens":2.5})",
    };
    for (const auto &record : cases)
        EXPECT_EQ(usageOf(record), "refused: 无效的用量数据") << record.toStdString();
}

TEST(ResetCard, ShowsItsExpiryInBeijingTimeWhateverTheZone)
{
    // The offset in the input counts: 10:05:09+02:00 is 08:05:09 UTC, and eight hours more give
    // 16:05:09.
    const std::pair<QString, QString> cases[] = {
        {"2025-03-06T16:00:00Z", "2025-03-07 00:00:00（北京时间）"},
        {"2025-03-06T23:59:59Z", "2025-03-07 07:59:59（北京时间）"},
        {"2025-03-06T10:05:09+02:00", "2025-03-06 16:05:09（北京时间）"},
        {"2024-12-31T20:00:00Z", "2025-01-01 04:00:00（北京时间）"},
    };
    for (const auto &[expires, shown] : cases) {
        const auto card = ResetCard::from({{"id", "c1"}, {"expires_at", expires}});
        EXPECT_EQ(card.expiry(), shown) << expires.toStdString();
    }
    EXPECT_THROW(ResetCard::from({{"id", 7}, {"expires_at", "2025-03-06T16:00:00Z"}}), FormatError);
    EXPECT_THROW(ResetCard::from({{"id", "c1"}, {"expires_at", "tomorrow"}}), FormatError);
}

TEST(ResetCard, NamesEachOutcomeOfItsUse)
{
    // The generic parameter keeps each error's own type; a shared base type would slice it.
    const auto failed = [](auto error) { return std::make_exception_ptr(error); };
    // A null pointer means success. With 409 or 410 the code picks the text, so 410 with
    // "reset_card_used" says used. With 500 the same code leaves the result unconfirmed.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {nullptr, "已使用重置卡"},
        {failed(ApiException(409, "reset_card_used", "x")), "这张重置卡已被使用。"},
        {failed(ApiException(410, "reset_card_expired", "x")), "这张重置卡已过期。"},
        {failed(ApiException(410, "reset_card_used", "x")), "这张重置卡已被使用。"},
        {failed(ApiException(409, "conflict", "x")), "这张重置卡已不可用。"},
        {failed(ApiException(403, "forbidden", "x")), "无法使用这张重置卡，请检查权限或卡片状态。"},
        {failed(ApiException(404, "not_found", "x")), "无法使用这张重置卡，请检查权限或卡片状态。"},
        {failed(ApiException(500, "reset_card_used", "x")), "使用结果暂未确认，请查看最新卡列表和每周用量。"},
        {failed(TimeoutError()), "使用结果暂未确认，请查看最新卡列表和每周用量。"},
        {failed(TransportError("断开")), "使用结果暂未确认，请查看最新卡列表和每周用量。"},
    };
    for (const auto &[failure, shown] : cases)
        EXPECT_EQ(resetCardOutcome(failure), shown);
}

} // namespace
} // namespace dravik
