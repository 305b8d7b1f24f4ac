// The members' list that is found by id: its order and its index must stay in step through every change.
#include "core/records/member_record.h"
#include "core/state/records_by_id.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

MemberRecord member(const QString &id, const QString &name)
{
    return MemberRecord(QJsonObject{{"id", id}, {"display_name", name}});
}

QStringList namesOf(const RecordsById<MemberRecord> &records)
{
    QStringList names;
    for (const auto &record : records.list())
        names.append(record.displayName());
    return names;
}

TEST(RecordsById, KeepsTheOrderAndFindsTheFirstOfEachIdThroughEveryChange)
{
    RecordsById<MemberRecord> records;
    records.assign({member("a", "林"), member("b", "周"), member("a", "林二"), member("c", "王")});
    EXPECT_EQ(records.find("a")->displayName(), "林");
    EXPECT_EQ(records.find("x"), nullptr);

    // A changed record keeps its place; a new one goes at the end and is found at once.
    records.put(member("b", "周明"));
    records.put(member("d", "赵"));
    EXPECT_EQ(namesOf(records), (QStringList{"林", "周明", "林二", "王", "赵"}));
    EXPECT_EQ(records.find("d")->displayName(), "赵");

    // Removing moves the later records up, and the index follows them.
    records.remove("a");
    EXPECT_EQ(namesOf(records), (QStringList{"周明", "王", "赵"}));
    EXPECT_EQ(records.find("a"), nullptr);
    EXPECT_EQ(records.find("c")->displayName(), "王");
    records.put(member("c", "王五"));
    EXPECT_EQ(namesOf(records), (QStringList{"周明", "王五", "赵"}));

    records.clear();
    EXPECT_TRUE(records.list().isEmpty());
    EXPECT_EQ(records.find("b"), nullptr);
}

} // namespace
} // namespace dravik::test
