/*
 * Tests the field for choosing a department, both as a department's parent and as a member's
 * department. A configuration goes in through place or setConfig, the offered entries are read
 * back as path names, and picks go through the real menu, whose reports m_reported collects. The
 * second test changes one part of the configuration at a time to see what keeps the user's choice
 * and what replaces it.
 */
#include "../kit/kit_fixture.h"

#include "core/text/departments.h"
#include "support/wait.h"
#include "ui/common/department_field.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/menu.h"

#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

DepartmentRecord department(const QString &id, const QString &name, const QString &parent = {})
{
    QJsonObject record{{"id", id}, {"name", name}};
    if (!parent.isEmpty())
        record.insert("parent_id", parent);
    return DepartmentRecord(record);
}

// Children stand before their parents and d4 before d1, so the entries can't just follow the list
// as it comes. The last record's id is a number instead of a string, and no expected list contains
// it.
const QList<DepartmentRecord> kDepartments{
    department("d4", "市场部"),
    department("d2", "前端", "d1"),
    department("d1", "研发中心"),
    department("d3", "组件", "d2"),
    DepartmentRecord(QJsonObject{{"id", 7}, {"name", "坏记录"}}),
};

class DepartmentFieldTest : public KitTest {
protected:
    // The layout makes the field a child of the body, so the test doesn't delete it. A second call
    // sets a new body; the field from the first isn't used after that.
    DepartmentField *place(DepartmentField::Config config)
    {
        auto *field = new DepartmentField(std::move(config));
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->addWidget(field);
        layout->addStretch();
        m_root->setBody(body);
        settle();
        return field;
    }

    static QStringList texts(const DepartmentField &field)
    {
        QStringList texts;
        for (const auto &item : field.choice().items())
            texts.append(item.text);
        return texts;
    }

    // Opens the field's menu and clicks the entry.
    void pick(DepartmentField &field, int entry)
    {
        click(field.choice().box());
        auto *menu = qobject_cast<Menu *>(m_navigator->top());
        // Stops this helper alone when no menu is on top, so that the click below has no null
        // pointer to follow.
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(entry).center());
        settle();
    }

    QStringList m_reported;
    DepartmentField::OnChanged m_onChanged = [this](const QString &id) { m_reported.append(id); };
};

TEST_F(DepartmentFieldTest, OffersTheTreeByPathNamesWithoutTheExcludedBranch)
{
    // The value d2 is itself in the excluded branch, along with its child d3, so the field falls
    // back to the entry for no parent.
    auto *parent = place({.departments = kDepartments,
                          .value = "d2",
                          .label = DepartmentField::kParentLabel,
                          .onChanged = m_onChanged,
                          .excluded = departmentBranch(kDepartments, "d2")});
    EXPECT_EQ(texts(*parent), QStringList({"无（根部门）", "市场部", "研发中心"}));
    // The department's own branch is no parent for it.
    EXPECT_EQ(parent->choice().text(), "无（根部门）");

    auto *member = place(
        {.departments = kDepartments, .value = "d3", .label = DepartmentField::kMemberLabel, .onChanged = m_onChanged});
    EXPECT_EQ(texts(*member),
              QStringList({"未分配部门", "市场部", "研发中心", "研发中心 / 前端", "研发中心 / 前端 / 组件"}));
    EXPECT_EQ(member->choice().text(), "研发中心 / 前端 / 组件");

    pick(*member, 0);
    pick(*member, 1);
    EXPECT_EQ(m_reported, QStringList({"", "d4"}));
    // Comparing strings treats null and empty as equal, so the list above can't tell them apart.
    EXPECT_FALSE(m_reported.first().isNull());
}

TEST_F(DepartmentFieldTest, KeepsTheChoiceUntilItsLabelValueOrChoicesChange)
{
    DepartmentField::Config config{
        .departments = kDepartments, .value = "gone", .label = DepartmentField::kMemberLabel, .onChanged = m_onChanged};
    auto *field = place(config);
    EXPECT_EQ(field->choice().text(), "未分配部门");
    // Entry 2 is d1, after the entry for no department and d4.
    pick(*field, 2);
    EXPECT_EQ(field->choice().value(), "d1");

    // The configuration still says "gone", but as nothing in it has changed, the user's pick of d1
    // stays.
    field->setConfig(config);
    EXPECT_EQ(field->choice().value(), "d1");
    // A rename changes the entry's name in place and leaves the choice.
    auto renamed = config;
    renamed.departments[2] = department("d1", "研发部");
    field->setConfig(renamed);
    EXPECT_EQ(field->choice().value(), "d1");
    EXPECT_EQ(field->choice().text(), "研发部");
    EXPECT_EQ(texts(*field), QStringList({"未分配部门", "市场部", "研发部", "研发部 / 前端", "研发部 / 前端 / 组件"}));

    config.value = "d4";
    field->setConfig(config);
    EXPECT_EQ(field->choice().value(), "d4");
    // The identity joins the label, the configured value and the offered ids in their order. Names
    // aren't part of it, which is why the rename above kept the choice.
    EXPECT_EQ(field->identity(), "所属部门-d4-d4,d1,d2,d3");

    // Leaving out d3 changes the offered ids, and the field takes the configured d4 again. Without
    // a callback its box is disabled.
    config.excluded = {"d3"};
    config.onChanged = nullptr;
    field->setConfig(config);
    EXPECT_EQ(field->choice().value(), "d4");
    EXPECT_FALSE(field->choice().box()->isEnabled());
}

} // namespace
} // namespace dravik::test
