/*
 * Fixes the exact output and the strictness of the JSON, text and time helpers. Malformed or
 * out-of-range input is expected to give an empty optional, except that json::parse throws a
 * FormatError.
 */
#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "support/wait.h"

namespace dravik::test {
namespace {

TEST(Json, WritesKeysInTheOrderGiven)
{
    OrderedJson body{{"z", 3'000'000'000LL}, {"a", OrderedJson{{"text", "引\"\n"}}}, {"ids", QStringList{"x", "y"}}};
    // Setting an existing key keeps its place at the front. An empty optional is written as null
    // by set and left out by setIfPresent.
    body.set("z", true).set("none", std::optional<int>()).setIfPresent("absent", std::optional<int>());
    EXPECT_EQ(body.text(), R"({"z":true,"a":{"text":"引\"\n"},"ids":["x","y"],"none":null})");
}

TEST(Json, TellsNumbersAndMalformedTextApart)
{
    EXPECT_EQ(json::integer(json::parse("3000000000")), 3'000'000'000);
    EXPECT_EQ(json::integer(12.5), std::nullopt);
    EXPECT_EQ(json::truncated(12.5), 12);
    EXPECT_EQ(json::truncated(1e300), std::nullopt);
    EXPECT_EQ(json::truncated("12"), std::nullopt);
    for (const char *malformed : {"", "1,2", "{\"a\":", "<html>", "1],[2"})
        EXPECT_THROW(json::parse(malformed), FormatError) << malformed;
}

TEST(Json, ReadsAnyValueAsText)
{
    const auto object = json::parseObject(R"({"t":"<b>x</b>","n":3000000000,"r":1.5,"f":false,"o":{"b":1,"a":2}})");
    EXPECT_EQ(json::textForm(object.value("t")), "<b>x</b>");
    EXPECT_EQ(json::textForm(object.value("n")), "3000000000");
    EXPECT_EQ(json::textForm(object.value("r")), "1.5");
    EXPECT_EQ(json::textForm(object.value("f")), "false");
    // Nested keys come back sorted, unlike those of OrderedJson.
    EXPECT_EQ(json::textForm(object.value("o")), R"({"a":2,"b":1})");
    EXPECT_EQ(json::textForm(object.value("missing")), "null");
    EXPECT_EQ(json::textForm(QJsonValue::Null), "null");
}

TEST(Text, CutsAndEncodesExactly)
{
    // The thumb and its skin tone are two code points but one grapheme.
    EXPECT_EQ(firstGraphemes("👍🏽维岚", 2), "👍🏽维");
    EXPECT_EQ(graphemeCount("👍🏽维岚"), 3);
    EXPECT_EQ(encodeUriComponent("a b/%41!*'()维"), "a%20b%2F%2541!*'()%E7%BB%B4");
    EXPECT_EQ(encodeFormComponent("a b+%41&"), "a+b%2B%2541%26");
    EXPECT_EQ(decodeBase64("QQ=="), "A");
    // Missing padding, leftover bits that are not zero, an inner space and a trailing newline are
    // each refused.
    for (const char *lax : {"QQ", "QR==", "Q Q==", "QQ==\n"})
        EXPECT_EQ(decodeBase64(lax), std::nullopt) << lax;
}

TEST(Time, NeverRoundsUp)
{
    // Eight hours back lands on the previous day, and nine decimals are cut to three; rounding
    // would have moved the time into the next year.
    EXPECT_EQ(formatTime(parseTime("2026-01-01T07:59:59.999999999+08:00").value()), "2025-12-31T23:59:59.999Z");
    EXPECT_EQ(parseTime("yesterday"), std::nullopt);
}

} // namespace
} // namespace dravik::test
