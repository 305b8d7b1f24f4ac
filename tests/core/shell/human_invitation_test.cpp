/*
 * Checks how an invitation text becomes fields, which texts are refused, and how the keys made
 * from it behave. The tests start from one valid JSON object, change a single key or two, write it
 * back to text and parse that. A refusal is a FormatError with one shared message, so a caller
 * can't tell the faults apart. The address is normalized on parsing, and the retry key is built
 * from that form.
 */
#include "core/shell/human_invitation.h"

#include "base/errors.h"
#include "base/json.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <gmock/gmock.h>

namespace dravik::test {
namespace {

// Holds more than the bare minimum: two trailing slashes on the address, milliseconds in the
// expiry, and a key the parser doesn't know and has to ignore.
QJsonObject validInvitation()
{
    return {
        {"type", "human_invitation"},
        {"version", 1},
        {"server_url", "https://im.weilan.cn/base//"},
        {"org_slug", "weilan"},
        {"org_name", "维岚科技"},
        {"invite_token", "tok-123"},
        {"display_name", "陈雨"},
        {"expires_at", "2027-01-05T08:30:00.250Z"},
        {"issued_by", "ignored"},
    };
}

QString textOf(const QJsonObject &object)
{
    return QString::fromUtf8(json::write(object));
}

// Takes the object by value, so the caller's copy stays as it was and calls can be nested. An
// undefined value removes the key, while null stays in the object as null; the tests treat these
// as two cases.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

TEST(HumanInvitation, ReadsEveryFieldAndDropsTheTrailingSlashesOfTheAddress)
{
    // White space and line breaks around the JSON, as pasted text may have, are accepted.
    const auto invitation = HumanInvitation::parse("  \n" + textOf(validInvitation()) + "\n ");
    // Both slashes at the end are dropped, but the path /base stays.
    EXPECT_EQ(invitation.serverAddress(), "https://im.weilan.cn/base");
    EXPECT_EQ(invitation.organizationSlug(), "weilan");
    EXPECT_EQ(invitation.organizationName(), "维岚科技");
    EXPECT_EQ(invitation.inviteToken(), "tok-123");
    EXPECT_EQ(invitation.displayName(), "陈雨");
    // The 250 milliseconds are kept and the time is read as UTC.
    EXPECT_EQ(invitation.expiresAt(), QDateTime(QDate(2027, 1, 5), QTime(8, 30, 0, 250), Qt::UTC));

    // Without a name the slug stands for the organization; without a proposed name there is none.
    for (const QJsonValue &absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        // Both optional names are taken out at once, first by removing the keys and then by
        // setting them to null; the results must be equal.
        const auto bare =
            HumanInvitation::parse(textOf(with(with(validInvitation(), "org_name", absent), "display_name", absent)));
        EXPECT_EQ(bare.organizationName(), "weilan");
        EXPECT_EQ(bare.displayName(), "");
    }
}

TEST(HumanInvitation, RefusesEveryFaultWithTheOneMessage)
{
    // One unit past each limit, the shortest value that has to be refused; the limits themselves
    // are accepted in a later test.
    const QString longSlug(HumanInvitation::kSlugLimit + 1, 's');
    const QString longToken(HumanInvitation::kTokenLimit + 1, 't');
    // Apart from the first two, each text differs from the valid one in a single key, so a refusal
    // can be put down to that key. An optional name may be absent or null but not of another type.
    const QList<std::pair<const char *, QString>> cases = {
        {"not JSON", "{\"type\": "},
        {"an array", "[1]"},
        {"another type", textOf(with(validInvitation(), "type", "agent_invitation"))},
        {"version 2", textOf(with(validInvitation(), "version", 2))},
        {"version as text", textOf(with(validInvitation(), "version", "1"))},
        {"no version", textOf(with(validInvitation(), "version", QJsonValue::Undefined))},
        {"plain http", textOf(with(validInvitation(), "server_url", "http://im.weilan.cn"))},
        {"user information", textOf(with(validInvitation(), "server_url", "https://a:b@im.weilan.cn"))},
        {"a query", textOf(with(validInvitation(), "server_url", "https://im.weilan.cn/?x=1"))},
        {"a fragment", textOf(with(validInvitation(), "server_url", "https://im.weilan.cn/#top"))},
        {"no host", textOf(with(validInvitation(), "server_url", "https:///path"))},
        {"a relative address", textOf(with(validInvitation(), "server_url", "im.weilan.cn"))},
        {"an address that is no string", textOf(with(validInvitation(), "server_url", 7))},
        {"an empty slug", textOf(with(validInvitation(), "org_slug", ""))},
        {"a long slug", textOf(with(validInvitation(), "org_slug", longSlug))},
        {"an empty token", textOf(with(validInvitation(), "invite_token", ""))},
        {"a long token", textOf(with(validInvitation(), "invite_token", longToken))},
        {"no token", textOf(with(validInvitation(), "invite_token", QJsonValue::Undefined))},
        {"a name that is a number", textOf(with(validInvitation(), "display_name", 5))},
        {"an organization name that is an object", textOf(with(validInvitation(), "org_name", QJsonObject()))},
        {"an unreadable expiry", textOf(with(validInvitation(), "expires_at", "next week"))},
        {"no expiry", textOf(with(validInvitation(), "expires_at", QJsonValue::Undefined))},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        try {
            HumanInvitation::parse(text);
            // Reports the case and goes on, so one accepted text doesn't hide the results of the
            // others.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            // The comparison covers the message, too: a more exact text for one fault would fail
            // here.
            EXPECT_EQ(error.message(), HumanInvitation::kInvalidMessage);
        }
    }
}

TEST(HumanInvitation, CountsItsLimitsInUtf16Units)
{
    // 组 is one UTF-16 unit but three bytes in UTF-8, so a limit counted in bytes would refuse this
    // slug.
    const auto atLimits = with(with(validInvitation(), "org_slug", QString(HumanInvitation::kSlugLimit, u'组')),
                               "invite_token", QString(HumanInvitation::kTokenLimit, 't'));
    EXPECT_NO_THROW(HumanInvitation::parse(textOf(atLimits)));

    // The whole text is counted before trimming, so white space past the limit refuses it too.
    const auto text = textOf(validInvitation());
    // QString::size() counts UTF-16 units as well, so the padding brings the text to exactly the
    // limit, and one more space goes over it.
    const auto padded = text + QString(HumanInvitation::kTextLimit - text.size(), ' ');
    EXPECT_NO_THROW(HumanInvitation::parse(padded));
    EXPECT_THROW(HumanInvitation::parse(padded + ' '), FormatError);
}

TEST(HumanInvitation, ARetryKeyBelongsToOneAddressAndToken)
{
    // The key can be computed again from the same invitation, so a retry finds what an earlier
    // attempt stored under it.
    const auto key = HumanInvitation::parse(textOf(validInvitation())).retryStorageKey();
    // A SHA-256 digest has 32 bytes, which make 64 lowercase hexadecimal digits after the prefix.
    EXPECT_THAT(key.toStdString(), testing::MatchesRegex("human-enrollment:[0-9a-f]{64}"));
    // SHA-256 of "https://im.weilan.cn/base\ntok-123".
    EXPECT_EQ(
        key,
        "human-enrollment:" +
            QString(
                QCryptographicHash::hash("https://im.weilan.cn/base\ntok-123", QCryptographicHash::Sha256).toHex()));

    // The address is hashed after its slashes are dropped, so both spellings give one key. Hashing
    // the raw address would give a retry with the other spelling a different key.
    const auto slashless = with(validInvitation(), "server_url", "https://im.weilan.cn/base");
    EXPECT_EQ(HumanInvitation::parse(textOf(slashless)).retryStorageKey(), key);
    // One changed character in the token is enough for another key, so two invitations to the same
    // server don't share a stored attempt.
    const auto otherToken = with(validInvitation(), "invite_token", "tok-124");
    EXPECT_NE(HumanInvitation::parse(textOf(otherToken)).retryStorageKey(), key);
}

TEST(HumanInvitation, EnrollmentIdsAreFreshAndHexadecimal)
{
    const auto first = HumanInvitation::newEnrollmentId();
    // 64 digits stand for 32 bytes. Unlike the retry key, the id doesn't depend on an invitation,
    // and two calls in a row must differ.
    EXPECT_THAT(first.toStdString(), testing::MatchesRegex("[0-9a-f]{64}"));
    EXPECT_NE(HumanInvitation::newEnrollmentId(), first);
}

} // namespace
} // namespace dravik::test
