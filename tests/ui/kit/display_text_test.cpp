/*
 * Checks two functions that turn raw values from the service into short text for the screen. Both
 * tests run a table of inputs and expected texts, and both functions must give an empty string for
 * a null value instead of failing.
 */
#include "support/manual_clock.h"
#include "ui/kit/display_text.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(ShortTime, ShowsTheTimeForTodayAndTheDateOtherwise)
{
    // Holds the time still for the whole test, so "today" can't change between building the cases
    // and checking them.
    const ManualClock clock;
    const QDateTime now = Clock::current().now().toLocalTime();
    const QDateTime morning(now.date(), QTime(9, 5), Qt::LocalTime);
    const QDateTime lastYear(now.date().addYears(-1), QTime(9, 5), Qt::LocalTime);
    // Late in the evening and in the previous year: the date shows as month and day, without
    // padding or year.
    const QDate newYearsEve(now.date().year() - 1, 12, 31);

    // Null, empty, unreadable and impossible values, such as month 13, all give an empty text.
    const std::vector<std::pair<QVariant, QString>> cases = {
        {morning.toString(Qt::ISODate), "09:05"},
        // Written in UTC, still today where the user is.
        {morning.toUTC().toString(Qt::ISODateWithMs).replace("+00:00", "Z"), "09:05"},
        {lastYear.toString(Qt::ISODate), QString("%1/%2").arg(now.date().month()).arg(now.date().day())},
        {QDateTime(newYearsEve, QTime(23, 0), Qt::LocalTime).toString(Qt::ISODate), "12/31"},
        {QVariant(), ""},
        {"", ""},
        {"昨天", ""},
        {"2026-13-40T25:00:00Z", ""},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(shortTime(value), expected) << value.toString().toStdString();
}

TEST(StatusLabel, NamesTheKnownStatesAndPassesOthersOn)
{
    // "archived" has no label, so it comes back unchanged; a state the client doesn't know still
    // shows something.
    const std::vector<std::pair<QVariant, QString>> cases = {
        {"pending", "待处理"}, {"running", "执行中"},   {"waiting_input", "等待输入"}, {"completed", "已完成"},
        {"failed", "失败"},    {"cancelled", "已取消"}, {"ringing", "正在呼叫"},       {"accepted", "通话中"},
        {"ended", "已结束"},   {"missed", "未接听"},    {"rejected", "已拒绝"},        {"archived", "archived"},
        {QVariant(), ""},
    };
    for (const auto &[state, label] : cases)
        EXPECT_EQ(statusLabel(state), label) << state.toString().toStdString();
}

} // namespace
} // namespace dravik::test
