/*
 * Polls the service for one conversation and turns each usable reply into rows of a band that
 * hides when it has none. The base strip holds the captured context, the timer and an epoch
 * number; the two panels supply clear, tick and render, and their constructors must call reset
 * once their own fields exist. From then on each tick leads to poll, a usable reply replaces the
 * panel's data, and render rebuilds the rows from it. A poll remembers the epoch it began in, so a
 * reply that arrives after a restart changes nothing.
 */
#include "ui/agents/conversation_strips.h"

#include "core/agents/strip_items.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;

// Doubles as the list of accepted phases: apply drops an item whose phase has no entry here, so a
// new phase stays off the strip until it is added.
const QHash<QString, QString> &phaseLabels()
{
    static const QHash<QString, QString> labels = {
        {"working", "正在工作"},     {"reading", "正在读取"},         {"searching", "正在查找"},
        {"writing", "正在编写"},     {"running", "正在执行工具"},     {"waiting", "正在等待"},
        {"tool_done", "工具已完成"}, {"tool_failed", "工具执行失败"}, {"failed", "执行已中断"},
    };
    return labels;
}

QString capabilityLabel(const QString &reported)
{
    if (reported == "verified")
        return "已验证";
    if (reported == "unavailable")
        return "不可用";
    return "未确认";
}

// A white band with a line above it, between the messages and what follows.
class Band : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), theme::kSurface);
        painter.fillRect(QRect(0, 0, width(), 1), theme::kDivider);
    }
};

void clearRows(QVBoxLayout *rows)
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here, the widget first because it is reached through the item.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// Does not call reset, because clear, render and tick are still pure virtual while the base is
// being constructed.
ConversationStrip::ConversationStrip(AppState &state, QString conversationId, Duration interval, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
    , m_interval(interval)
{
    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(theme::kGapLarge, theme::kGapSmall, theme::kGapLarge, theme::kGapSmall);
    m_rows->setSpacing(theme::kGapSmall / 2);
    m_band = new Band;
    auto *inside = new QVBoxLayout(m_band);
    inside->setContentsMargins(0, 0, 0, 0);
    m_pane = new ScrollPane(content);
    inside->addWidget(m_pane);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_band);
    m_band->hide();
    // A change of state only takes rows away here: data of a context that has ended is dropped,
    // and the band is hidden even when there was no data, since the capability strip shows lines
    // without any. While the context holds, the rows wait for the next tick.
    connect(&state, &AppState::changed, this, [this] {
        if (!current() && !isEmpty()) {
            clear();
            render();
        } else if (!current()) {
            render();
        }
    });
}

// Shown at once, so that the band's height counts it.
void ConversationStrip::addRow(QWidget *row)
{
    m_rows->addWidget(row);
    row->show();
}

bool ConversationStrip::showsBand() const
{
    return isVisible() && m_band->isVisible();
}

// The band is as high as its rows, up to the strip's most, and scrolls beyond.
void ConversationStrip::setBandShown(bool shown)
{
    m_band->setVisible(shown);
    // With a maximum height of 88, rows needing 60 give a pane of 60, and rows needing 140 give 88
    // and scroll. The subclass constructors set that maximum before reset, which is the first to
    // render.
    if (shown)
        m_pane->setFixedHeight(std::min(m_pane->widget()->sizeHint().height(), maximumHeight()));
}

void ConversationStrip::setConversation(const QString &conversationId)
{
    if (conversationId == m_conversationId)
        return;
    m_conversationId = conversationId;
    reset();
}

bool ConversationStrip::current() const
{
    if (!m_context.api || !m_context.current())
        return false;
    const auto &conversations = m_state.conversations();
    return std::any_of(conversations.begin(), conversations.end(),
                       [this](const ConversationRecord &each) { return each.id() == m_conversationId; });
}

void ConversationStrip::reset()
{
    // Raising the epoch disowns a request still out: it began under, say, 3, finds 4 on its
    // return, and neither applies its reply nor touches m_polling. That is why m_polling can be
    // lowered here at once, letting the tick at the end send a new request. The context is
    // captured before that tick, as current() and poll() depend on it.
    m_timer.stop();
    ++m_epoch;
    m_polling = false;
    clear();
    m_context = SecureFormContext::capture(m_state, m_conversationId);
    m_timer.startRepeating(m_interval, [this] { tick(); });
    render();
    tick();
}

AgentActivityPanel::AgentActivityPanel(AppState &state, QString conversationId, QWidget *parent)
    : ConversationStrip(state, std::move(conversationId), kInterval, parent)
{
    setObjectName("agent-activity-panel");
    setMaximumHeight(kMostHeight);
    reset();
}

// A reply still out is ignored when it comes back.
AgentActivityPanel::~AgentActivityPanel() = default;

QList<AgentActivityPanel::Entry> AgentActivityPanel::entries() const
{
    QList<Entry> found;
    for (const QString &key : m_order)
        found.append(m_entries.value(key));
    return found;
}

void AgentActivityPanel::clear()
{
    m_order.clear();
    m_entries.clear();
}

void AgentActivityPanel::tick()
{
    if (!current()) {
        if (!isEmpty()) {
            clear();
            render();
        }
        return;
    }
    const Duration now = uptime();
    // An entry whose deadline equals now has lapsed too. Key and entry go together, since
    // entries() looks up each key in m_order and would otherwise return a blank entry.
    const auto lapsed = m_order.removeIf([this, now](const QString &key) {
        if (m_entries.value(key).deadline > now)
            return false;
        m_entries.remove(key);
        return true;
    });
    if (lapsed > 0)
        render();
    poll();
}

void AgentActivityPanel::render()
{
    clearRows(m_rows);
    if (!current() || isEmpty()) {
        setBandShown(false);
        return;
    }
    for (const Entry &entry : entries()) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(theme::kGapSmall);
        auto *name = new Label(entry.name, theme::TextStyle::Caption);
        name->setObjectName("agent-activity-name");
        line->addWidget(name, 0);
        auto *phase = new Label("· " + phaseLabels().value(entry.phase), theme::TextStyle::Caption);
        phase->setObjectName("agent-activity-phase");
        phase->setColor(theme::kPrimary);
        // The name gives way when the row is short of room, never what the agent does.
        phase->setMinimumWidth(phase->sizeHint().width());
        line->addWidget(phase, 0);
        line->addStretch(1);
        addRow(row);
    }
    setBandShown(true);
}

Task<> AgentActivityPanel::poll()
{
    if (!current() || m_polling)
        co_return;
    m_polling = true;
    const quint64 started = epoch();
    const Duration sentAt = uptime();
    try {
        const QJsonObject reply = co_await api()->get(ApiPath("conversations") / conversationId() / "activity");
        if (current() && epoch() == started)
            apply(reply, uptime() - sentAt);
    } catch (const ApiException &error) {
        const int status = error.status();
        // A refusal or a missing conversation empties the strip at once, whereas other failures
        // leave the entries to their deadlines.
        if (current() && epoch() == started && !isEmpty() &&
            (status == kUnauthorized || status == kForbidden || status == kNotFound)) {
            clear();
            render();
        }
    } catch (...) {
        // The entries lapse by their deadlines.
    }
    if (epoch() == started)
        m_polling = false;
}

// The service's clock is trusted only for how long an entry has left; the time the request took is taken off.
void AgentActivityPanel::apply(const QJsonObject &json, Duration elapsed)
{
    const AgentActivityReply reply(json);
    const auto serverTime = reply.serverTime();
    const auto items = reply.items();
    // A reply without a server time or a list leaves the present entries as they are, to lapse on
    // their own.
    if (!serverTime || !items)
        return;
    const Duration now = uptime();
    QStringList order;
    QHash<QString, Entry> entries;
    for (const AgentActivityItem &item : *items) {
        const auto agent = item.agentId();
        const auto run = item.runId();
        const auto phase = item.phase();
        const auto expires = item.expiresAt();
        if (item.conversationId() != conversationId() || !agent || !run || !phase || !phaseLabels().contains(*phase) ||
            !expires)
            continue;
        // If the service says 12:00:00 and the entry ends at 12:00:10, that is 10000 ms; a request
        // that took 300 ms leaves 9700 ms. The deadline is then counted from the local uptime, so
        // this machine's wall clock plays no part.
        const Duration remaining = Duration(serverTime->msecsTo(*expires)) - elapsed;
        if (remaining < 1ms)
            continue;
        // The zero character keeps the pairs apart: without it agent "ab" with run "c" and agent
        // "a" with run "bc" would share a key. A repeated pair keeps its first place in the order
        // but takes the later item's values.
        const QString key = *agent + QChar(0) + *run;
        if (!entries.contains(key))
            order.append(key);
        entries.insert(key, {now + std::min(remaining, kLongestEntry), item.agentName().value_or("数字员工"), *phase});
    }
    // The reply replaces everything, so a run it leaves out disappears before its deadline.
    m_order = order;
    m_entries = entries;
    render();
}

AttachmentCapabilities::AttachmentCapabilities(AppState &state, QString conversationId, QList<MemberRecord> members,
                                               QWidget *parent)
    : ConversationStrip(state, std::move(conversationId), kInterval, parent)
    , m_members(std::move(members))
{
    setObjectName("attachment-capabilities");
    setMaximumHeight(kMostHeight);
    reset();
}

AttachmentCapabilities::~AttachmentCapabilities() = default;

void AttachmentCapabilities::setMembers(QList<MemberRecord> members)
{
    if (members == m_members)
        return;
    m_members = std::move(members);
    // Reports are kept by agent id, so no new request is needed: an agent just added reads as
    // unconfirmed until a later poll reports on it.
    render();
}

QList<MemberRecord> AttachmentCapabilities::agents() const
{
    QList<MemberRecord> found;
    const QString userId = state().userId();
    for (const MemberRecord &member : m_members) {
        if (member.isAgent() && !member.id().isEmpty() && member.id() != userId)
            found.append(member);
    }
    return found;
}

QStringList AttachmentCapabilities::lines() const
{
    QStringList found;
    for (const MemberRecord &agent : agents()) {
        // An agent without a report gets two empty strings, and so a line that says unconfirmed
        // twice. A report of "verified" and "unavailable" reads 文件读取已验证 · 图片理解不可用.
        const Reported reported = m_reported.value(agent.id());
        const QString name = agent.displayName().isEmpty() ? "数字员工" : agent.displayName();
        found.append(name + "：文件读取" + capabilityLabel(reported.fileRead) + " · 图片理解" +
                     capabilityLabel(reported.vision));
    }
    return found;
}

void AttachmentCapabilities::clear()
{
    m_reported.clear();
}

void AttachmentCapabilities::render()
{
    clearRows(m_rows);
    const QStringList shownLines = current() ? lines() : QStringList();
    if (shownLines.isEmpty()) {
        setBandShown(false);
        return;
    }
    auto *caption = new Label("附件能力由员工宿主报告", theme::TextStyle::Caption);
    caption->setColor(theme::kSecondaryText);
    addRow(caption);
    for (const QString &text : shownLines) {
        auto *line = new Label(text, theme::TextStyle::Caption);
        line->setObjectName("attachment-capability");
        addRow(line);
    }
    setBandShown(true);
}

Task<> AttachmentCapabilities::poll()
{
    if (!current() || m_polling)
        co_return;
    m_polling = true;
    const quint64 started = epoch();
    // The earlier reports are dropped before asking, so that during the request and after a
    // failure the agents read as unconfirmed rather than by an old answer.
    if (!isEmpty()) {
        clear();
        render();
    }
    try {
        const AttachmentCapabilitiesReply reply(
            co_await api()->get(ApiPath("conversations") / conversationId() / "attachment-capabilities"));
        const auto items = reply.items();
        if (current() && epoch() == started && items) {
            QHash<QString, Reported> reported;
            for (const AttachmentCapabilityItem &item : *items) {
                const auto agent = item.agentId();
                const auto fileRead = item.fileRead();
                const auto vision = item.vision();
                // An item lacking any of the three parts is passed over; of two items for one
                // agent the later counts.
                if (agent && fileRead && vision)
                    reported.insert(*agent, {*fileRead, *vision});
            }
            m_reported = reported;
            render();
        }
    } catch (...) {
        // Every agent stays unconfirmed until a later poll succeeds.
    }
    if (epoch() == started)
        m_polling = false;
}

} // namespace dravik
