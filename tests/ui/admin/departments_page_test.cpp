/*
 * Exercises the department tree through its buttons, menus and dialog, and compares what the page
 * shows with what the service holds. Changes are made on the page and looked up in the domain, or
 * made in the domain and awaited on the page. Since a write is followed by a reload, the tests
 * wait for the rows or the error as well as for the busy flag.
 */
#include "admin_fixture.h"

#include "support/input.h"
#include "ui/admin/department_dialog.h"
#include "ui/admin/departments_page.h"
#include "ui/admin/managed_body.h"
#include "ui/common/department_field.h"
#include "ui/kit/banner.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"

namespace dravik::test {

namespace {

class DepartmentsPageTest : public AdminFixture {
protected:
    DepartmentsPage *open()
    {
        openWindow();
        auto *page = push(new DepartmentsPage(state()));
        // The log covers the whole test, so a single GET isn't taken as proof that the page's own
        // load has gone out; settle then gives the answer time to arrive.
        waitUntil([&] { return requests("GET", "/departments") >= 2; });
        settle();
        return page;
    }

    // Read from the service rather than the page, so a name appears here as soon as it is stored,
    // possibly before its row does.
    QStringList names()
    {
        QStringList found;
        for (const auto &department : domain().directory().departments(m_organizationId))
            found.append(department.value("name").toString());
        return found;
    }

    // Gives an empty object when no department has the name, so a caller that goes on to use its
    // id should check that first.
    QJsonObject department(const QString &name)
    {
        for (const auto &each : domain().directory().departments(m_organizationId)) {
            if (each.value("name").toString() == name)
                return each;
        }
        return {};
    }

    // Null whenever something other than the department dialog is on top, which is how the tests
    // tell that it has closed.
    DepartmentDialog *dialog() const { return qobject_cast<DepartmentDialog *>(top()); }

    // The menu's entries are addressed by rectangle rather than as child widgets, so the click
    // goes to the middle of the entry with this text.
    void chooseInMenu(const QString &text)
    {
        auto *menu = qobject_cast<Menu *>(top());
        ASSERT_NE(menu, nullptr);
        for (qsizetype i = 0; i < menu->items().size(); ++i) {
            if (menu->items().at(i).text == text) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(int(i)).center());
                settle();
                return;
            }
        }
        FAIL() << "no menu entry " << text.toStdString();
    }

    // Needs the dialog on top, as it is used without a null check. Whether the dialog closes is
    // left to the caller, because a rejected name keeps it open.
    void save(const QString &name)
    {
        dialog()->name().setText(name);
        click(find("department-save"));
    }
};

TEST_F(DepartmentsPageTest, CreatesMovesAndDeletesThroughTheTree)
{
    auto *page = open();
    ASSERT_EQ(page->rows().size(), 2);
    EXPECT_EQ(page->rows().at(0)->title(), "销售部");
    EXPECT_EQ(page->rows().at(0)->subtitle(), "1 位成员");
    EXPECT_EQ(page->rows().at(1)->subtitle(), "1 位成员");

    click(find("department-add"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "新增部门");
    EXPECT_EQ(QApplication::focusWidget(), dialog()->name().input());
    save("  研发部  ");
    // The new row and the end of the write are both awaited, since either may come first and the
    // next step opens a menu on that row.
    waitUntil([&] { return page->rows().size() == 3 && !page->isBusy(); });
    const auto created = department("研发部");
    ASSERT_FALSE(created.isEmpty()) << "the name is trimmed before it is sent";
    EXPECT_TRUE(created.value("parent_id").isNull());

    // A sub-department starts with its parent chosen.
    click(find("department-menu-" + created.value("id").toString()));
    chooseInMenu("新增子部门");
    EXPECT_EQ(dialog()->parentField().choice().value(), created.value("id").toString());
    save("平台组");
    waitUntil([&] { return page->rows().size() == 4 && !page->isBusy(); });
    EXPECT_EQ(department("平台组").value("parent_id").toString(), created.value("id").toString());

    // Moving 销售部: neither it nor its branch is offered as its parent.
    click(find("department-menu-" + m_salesId));
    chooseInMenu("编辑部门");
    EXPECT_EQ(dialog()->title(), "编辑部门");
    EXPECT_EQ(dialog()->name().text(), "销售部");
    QStringList offered;
    for (const auto &item : dialog()->parentField().choice().items())
        offered.append(item.value);
    EXPECT_FALSE(offered.contains(m_salesId));
    EXPECT_FALSE(offered.contains(m_eastId));
    EXPECT_TRUE(offered.contains(created.value("id").toString()));
    EXPECT_EQ(offered.first(), "");
    // Setting the value is followed by emitting the signal by hand, so that listeners react as
    // they would to a user's choice.
    dialog()->parentField().choice().setValue(created.value("id").toString());
    emit dialog()->parentField().choice().chosen(created.value("id").toString());
    save("销售中心");
    waitUntil([&] { return !page->isBusy(); });
    ASSERT_EQ(page->error(), "");
    EXPECT_EQ(department("销售中心").value("parent_id").toString(), created.value("id").toString());
    const auto titles = [&] {
        QStringList found;
        for (Tile *row : page->rows())
            found.append(row->title());
        return found;
    };
    // The service already has the new name, but the page's rows may still be the old ones.
    waitUntil([&] { return titles().contains("销售中心"); });
    // 销售部 headed the list at the start; now that it hangs below 研发部, the latter is the one root
    // left and comes first.
    EXPECT_EQ(titles().first(), "研发部") << titles().join(",").toStdString();

    click(find("department-menu-" + department("平台组").value("id").toString()));
    chooseInMenu("删除部门");
    click(find("dialog-confirm"));
    waitUntil([&] { return !names().contains("平台组") && page->rows().size() == 3; });
    EXPECT_TRUE(page->error().isEmpty());
}

// The character U+90E8 takes three bytes in UTF-8, so 33 of them and an "a" make exactly 100 bytes
// and pass, while 34 make 102 and fail. A limit counted in characters would let both through, and
// one applied before trimming would reject the padded name.
TEST_F(DepartmentsPageTest, NamesAreMeasuredInBytesAfterTrimming)
{
    auto *page = open();
    struct Case {
        QString name;
        bool accepted;
    };
    const QList<Case> cases{
        {QString(100, 'a'), true},
        {" " + QString(33, QChar(0x90E8)) + "a ", true}, // 99 + 1 bytes inside the spaces
        {QString(34, QChar(0x90E8)), false},             // 102 bytes
        {"   ", false},
        {"", false},
    };
    for (const Case &each : cases) {
        click(find("department-add"));
        save(each.name);
        if (each.accepted) {
            // An accepted name closes the dialog within the click's settling, without waiting for
            // the service to answer.
            EXPECT_EQ(dialog(), nullptr) << each.name.toStdString();
            waitUntil([&] { return names().contains(each.name.trimmed()) && !page->isBusy(); });
        } else {
            ASSERT_NE(dialog(), nullptr) << each.name.toStdString();
            EXPECT_EQ(dialog()->name().error(), DepartmentDialog::kNameError);
            // A rejected dialog stays on top, so it is dismissed before the next case presses the
            // add button.
            click(find("department-cancel"));
        }
    }
}

TEST_F(DepartmentsPageTest, RowsAreIndentedByDepthUpToALimit)
{
    // 华东区 is at depth 1, and each round hangs a new department below the previous one, giving
    // depths 2 to 6. At 14 pixels a level, depth 5 gets 70; depth 6 would get 84 but stays at 70.
    QString parent = m_eastId;
    for (int depth = 2; depth <= 6; ++depth)
        parent = domain().directory().addDepartment(m_organizationId, "第" + QString::number(depth) + "层", parent);
    domain().directory().addDepartment(m_organizationId, "孤立部门", QString("missing"));
    auto *page = open();
    QHash<QString, int> indents;
    for (Tile *row : page->rows())
        indents.insert(row->title(), row->leading()->layout()->contentsMargins().left());
    EXPECT_EQ(indents.value("销售部"), 0);
    EXPECT_EQ(indents.value("华东区"), 14);
    EXPECT_EQ(indents.value("第2层"), 28);
    EXPECT_EQ(indents.value("第5层"), 70);
    EXPECT_EQ(indents.value("第6层"), 70);
    EXPECT_EQ(indents.value("孤立部门"), 0) << "a department whose parent is missing sits at the top";
}

TEST_F(DepartmentsPageTest, ARefusedDeleteShowsItsErrorUntilAGoodReload)
{
    auto *page = open();
    // 销售部 still has 华东区 below it, which is why the service refuses the deletion.
    click(find("department-menu-" + m_salesId));
    chooseInMenu("删除部门");
    click(find("dialog-confirm"));
    waitUntil([&] { return !page->isBusy() && !page->error().isEmpty(); });
    EXPECT_EQ(page->error(), "请先移走子部门");
    auto *banner = find<Banner>("departments-error");
    EXPECT_TRUE(banner->isVisibleTo(page));
    EXPECT_EQ(page->rows().size(), 2);

    server().faultRoute("GET", "/v1/departments", standin::Fault::refuse());
    emit banner->actionPressed();
    // An error is already showing, so waiting for just any error would pass at once; the text has
    // to change to prove that the reload failed.
    waitUntil([&] { return page->error() != "请先移走子部门"; });
    EXPECT_FALSE(page->error().isEmpty());
    EXPECT_EQ(page->rows().size(), 2) << "a failed reload keeps the list";

    server().clearFaults();
    emit banner->actionPressed();
    waitUntil([&] { return page->error().isEmpty(); });
    EXPECT_FALSE(banner->isVisibleTo(page));
}

TEST_F(DepartmentsPageTest, AnEmptyTreeInvitesARootDepartment)
{
    domain().directory().updateMemberSilently(m_bobId, {{"department_id", QJsonValue::Null}});
    domain().directory().updateMemberSilently(m_carolId, {{"department_id", QJsonValue::Null}});
    openWindow();
    // Fills the state while both departments still exist, so that the later wait for an empty list
    // can't succeed merely because nothing had been loaded.
    wait(state().loadDepartments());
    // The sub-department goes first, because the service refuses to delete a department that still
    // has one.
    domain().directory().deleteDepartment(m_organizationId, m_eastId);
    domain().directory().deleteDepartment(m_organizationId, m_salesId);
    auto *page = push(new DepartmentsPage(state()));
    waitUntil([&] { return state().departments().isEmpty(); });
    settle();
    EXPECT_TRUE(find<Label>("departments-empty")->isVisibleTo(page));
    EXPECT_TRUE(page->rows().isEmpty());
}

TEST_F(DepartmentsPageTest, LosingTheRightDropsTheWriteInFlight)
{
    auto *page = open();
    server().faultRoute("POST", "/v1/departments", standin::Fault::delayBy(std::chrono::seconds(1)));
    click(find("department-add"));
    save("研发部");
    // The right must be lost after the request has left; otherwise there would be no answer to
    // drop.
    waitUntil([&] { return requests("POST", "/departments") == 1; });
    EXPECT_TRUE(page->isBusy());
    demote(m_aliceId);
    EXPECT_FALSE(page->managedBody().isManageable());
    EXPECT_EQ(page->managedBody().notice().text(), "管理权限已变更，请返回");
    EXPECT_FALSE(find("department-add")->isVisible());
    // Releases the delayed answer, which now reaches a page that may no longer be managed.
    m_clock.advance(std::chrono::seconds(1));
    waitUntil([&] { return !page->isBusy(); });
    EXPECT_TRUE(page->error().isEmpty()) << "what comes back after the right is gone is dropped";
    EXPECT_FALSE(page->managedBody().isManageable());
}

} // namespace

} // namespace dravik::test
