/*
 * Checks the weekly usage line of an agent and the dialog that spends its quota reset cards.
 * Quotas are set directly on the service, the row and the dialog read them over HTTP, and the text
 * shown is compared with the numbers put in. Spending a card makes the dialog read its list again
 * and the row read its usage again without a tap. Tests call showRow() before openCards(), which
 * clicks a line of the row kept in m_row.
 */
#include "../home/home_fixture.h"

#include "core/state/app_state.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/tile.h"
#include "ui/profile/quota_reset_cards_dialog.h"
#include "ui/profile/weekly_usage_row.h"

#include <QJsonObject>

namespace dravik::test {
namespace {

using standin::DomainRefusal;
using standin::Fault;

class WeeklyUsageRowTest : public HomeFixture {
protected:
    // 370000 of 1000000 is the 37% the tests start from, set before the home screen opens.
    void SetUp() override
    {
        quotas().setUsage(m_agentId, {{"limit_cost_micros", 1000000}, {"used_cost_micros", 370000}});
        openHome(900);
    }

    standin::AgentQuotas &quotas() { return m_service.quotas(); }

    WeeklyUsageRow &showRow()
    {
        auto *page = new Page("成员");
        m_row = new WeeklyUsageRow(state(), OrganizationScope(state()), m_agentId);
        page->setBody(m_row);
        navigator().push(page);
        waitUntil([this] { return !m_row->isLoading(); });
        return *m_row;
    }

    QuotaResetCardsDialog *dialog() const { return qobject_cast<QuotaResetCardsDialog *>(navigator().top()); }

    // Returning a reference rules out a fatal assertion, so the wait checks dialog() for null
    // itself. The hidden spinner marks the end of the list's first read.
    QuotaResetCardsDialog &openCards()
    {
        click(&m_row->cardsLine());
        EXPECT_NE(dialog(), nullptr);
        waitUntil([this] { return dialog() && !dialog()->findChild<Spinner *>()->isVisibleTo(dialog()); });
        return *dialog();
    }

    static QString textOf(QWidget &parent, const char *name) { return parent.findChild<Label *>(name)->text(); }

    QPointer<WeeklyUsageRow> m_row;
};

TEST_F(WeeklyUsageRowTest, ShowsTheUsageAndReadsItAgainWhenTapped)
{
    WeeklyUsageRow &row = showRow();
    EXPECT_EQ(row.usageText(), "37% 已用");
    EXPECT_EQ(row.usageLine().toolTip(), "刷新每周用量");
    EXPECT_TRUE(row.cardsLine().isVisibleTo(&row));

    // The limit of 1.5 is not a whole number, and the row then shows no percentage at all.
    quotas().setUsage(m_agentId, {{"limit_cost_micros", 1.5}, {"used_cost_micros", 1}});
    server().faultRoute("GET", "/v1/agents/{agent}/weekly-usage", Fault::delayBy(1s));
    server().clearLog();
    click(&row.usageLine());
    EXPECT_EQ(row.usageText(), "读取中…");
    // The home screen's own requests may come first.
    waitUntil(
        [this] { return !server().logged("GET", "/v1/agents/" + m_agentId.toUtf8() + "/weekly-usage").isEmpty(); });
    m_clock.advance(1s);
    waitUntil([&] { return !row.isLoading(); });
    server().clearFaults();
    EXPECT_EQ(row.usageText(), "暂不可用");

    // 9223372036854775807 × 100 / 3, rounded down, is 307445734561825860233. The product does not
    // fit in 64 bits, so a plain qint64 calculation would overflow. The quota is in tokens this
    // time, not in cost.
    quotas().setUsage(m_agentId, {{"limit_tokens", 3}, {"used_tokens", Q_INT64_C(9223372036854775807)}});
    click(&row.usageLine());
    waitUntil([&] { return !row.isLoading(); });
    EXPECT_EQ(row.usageText(), "307445734561825860233% 已用");
}

TEST_F(WeeklyUsageRowTest, OnlyTheLatestRequestIsShown)
{
    WeeklyUsageRow &row = showRow();
    const QByteArray path = "/v1/agents/" + m_agentId.toUtf8() + "/weekly-usage";
    // The first read is held for five seconds while a second one starts and finishes.
    server().faultRoute("GET", "/v1/agents/{agent}/weekly-usage", Fault::delayBy(5s));
    server().clearLog();
    row.load();
    waitUntil([&] { return server().logged("GET", path).size() == 1; });
    server().clearFaults();
    quotas().setUsage(m_agentId, {{"limit_cost_micros", 100}, {"used_cost_micros", 99}});
    row.load();
    waitUntil([&] { return !row.isLoading(); });
    EXPECT_EQ(row.usageText(), "99% 已用");
    m_clock.advance(5s);
    waitUntil([&] { return server().logged("GET", path).size() == 2; });
    // Lets the held first answer arrive; it must not replace the newer 99%.
    settle();
    EXPECT_EQ(row.usageText(), "99% 已用");
}

TEST_F(WeeklyUsageRowTest, ACardIsConfirmedAndSpentAndTheUsageReadAgain)
{
    // 16:00 UTC on 6 March is midnight on 7 March in Beijing, eight hours ahead, which the
    // confirmation has to show.
    quotas().addCard(m_agentId, QDateTime(QDate(2030, 3, 6), QTime(16, 0), Qt::UTC));
    showRow();
    QuotaResetCardsDialog &cards = openCards();
    EXPECT_EQ(cards.title(), "额度重置卡");
    ASSERT_EQ(cards.cards().size(), 1);
    saveScreenshots(cards, "quota-reset-cards");
    click(cards.findChild<Button *>("quota-reset-use"));
    EXPECT_EQ(cards.title(), "使用额度重置卡？");
    EXPECT_EQ(textOf(cards, "quota-reset-confirmation"),
              "将消耗 1 张卡，把「小维」的本周已用额度归零，从现在起重新计算 7 天。所有与该员工协作的人共享这次重置。"
              "\n\n有效至 2030-03-07 00:00:00（北京时间）");
    saveScreenshots(cards, "quota-reset-confirm");

    click(cards.findChild<Button *>("quota-reset-confirm"));
    waitUntil([&] { return !cards.notice().isEmpty() && !cards.findChild<Spinner *>()->isVisibleTo(&cards); });
    EXPECT_EQ(cards.notice(), "已使用重置卡");
    EXPECT_EQ(textOf(cards, "quota-reset-list-text"), "暂无可用重置卡");
    // One read when the dialog opened and one after the card was spent.
    EXPECT_EQ(server().logged("GET", "/v1/agents/" + m_agentId.toUtf8() + "/quota-reset-cards").size(), 2);
    waitUntil([this] { return !m_row->isLoading(); });
    EXPECT_EQ(m_row->usageText(), "0% 已用");
}

TEST_F(WeeklyUsageRowTest, ALongConfirmationScrollsWithinTheWindow)
{
    // The name is part of the confirmation, so 300 characters at a width of 420 make it very tall.
    // The change is made on the service only, hence the refresh before the row is shown.
    domain().directory().updateMember(m_agentId, {{"display_name", QString(300, QChar(0x7EF4))}});
    quotas().addCard(m_agentId, QDateTime(QDate(2030, 3, 6), QTime(16, 0), Qt::UTC));
    setWidth(420);
    wait(state().refresh());
    showRow();
    QuotaResetCardsDialog &cards = openCards();
    click(cards.findChild<Button *>("quota-reset-use"));
    settle();
    EXPECT_LE(cards.height(), m_window->height());
    EXPECT_TRUE(cards.findChild<Button *>("quota-reset-confirm")->isVisible());
    saveScreenshots(cards, "quota-reset-long");
}

TEST_F(WeeklyUsageRowTest, EachFailedUseSaysWhatBecameOfTheCard)
{
    const QString card = quotas().addCard(m_agentId, QDateTime(QDate(2030, 3, 6), QTime(16, 0), Qt::UTC));
    showRow();
    QuotaResetCardsDialog &cards = openCards();
    // Goes from the card list through the confirmation and returns what the dialog then says.
    // Earlier text may still be showing on a second try, so the wait also asks for the use itself
    // to be over.
    const auto tryToUse = [&] {
        click(cards.findChild<Button *>("quota-reset-use"));
        click(cards.findChild<Button *>("quota-reset-confirm"));
        waitUntil([&] { return !cards.isUsing() && !cards.notice().isEmpty(); });
        return cards.notice();
    };
    m_service.refuseNext("POST", "/agents/{agent}/quota-reset-cards/{card}/use",
                         DomainRefusal(403, "forbidden", "没有权限"));
    EXPECT_EQ(tryToUse(), "无法使用这张重置卡，请检查权限或卡片状态。");
    // The refused card is not spent, so the list has to offer it again before the next try can
    // click it.
    waitUntil([&] { return cards.cards().size() == 1; });
    // Spent behind the dialog's back, so the list still offers it and the service has to refuse.
    quotas().markUsed(card);
    EXPECT_EQ(tryToUse(), "这张重置卡已被使用。");
    EXPECT_EQ(quotas().usage(m_agentId).value("used_cost_micros").toInteger(), 370000);
}

TEST_F(WeeklyUsageRowTest, ARefusedListAndALostSessionAreSaidInPlaceOfTheCards)
{
    m_service.refuseNext("GET", "/agents/{agent}/quota-reset-cards", DomainRefusal(403, "forbidden", "没有权限"));
    showRow();
    QuotaResetCardsDialog &cards = openCards();
    EXPECT_EQ(textOf(cards, "quota-reset-list-text"), "没有查看该员工重置卡的权限");

    // The dialog stays open without its session: refreshing is withdrawn and closing remains.
    signOut();
    settle();
    EXPECT_TRUE(cards.findChild<Label *>("quota-reset-gone")->isVisibleTo(&cards));
    EXPECT_FALSE(cards.findChild<Button *>("quota-reset-refresh")->isVisibleTo(&cards));
    EXPECT_TRUE(cards.findChild<Button *>("quota-reset-close")->isVisibleTo(&cards));
}

} // namespace
} // namespace dravik::test
