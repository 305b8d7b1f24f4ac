/*
 * Turns the recent conversations into a list of targets, shows them in a sheet and maps the id it
 * ends with back to a record. That lookup uses the list made before the sheet opened, so the
 * record may be out of date by the time it is returned. forwardTargetListed() reads the state
 * afresh, which lets a caller check the choice before acting on it.
 */
#include "ui/chat/forward_dialog.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/kit/icon.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QPainter>
#include <QStandardItemModel>

#include <algorithm>

namespace dravik {

namespace {

constexpr int kMostRowsShown = 7;
// Each row carries its conversation's id, so two conversations with the same title stay distinct.
constexpr int kIdRole = Qt::UserRole + 1;

void paintChatIcon(QPainter &painter, const QRect &rect)
{
    // The painter is borrowed from the list, so its pen, brush and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kPrimarySoft);
    painter.drawEllipse(rect);
    // A quarter on each side leaves half the circle's width for the icon: 40 wide gives an inset
    // of 10 and an icon of 20.
    const int inset = rect.width() / 4;
    Icon("chat-outline").paint(painter, rect.adjusted(inset, inset, -inset, -inset), theme::kPrimary);
    painter.restore();
}

} // namespace

QList<ConversationRecord> forwardTargets(const AppState &state, const QString &sourceConversationId)
{
    QList<ConversationRecord> targets;
    for (const auto &conversation : state.conversationOperations().recentConversations()) {
        if (conversation.id() != sourceConversationId)
            targets.append(conversation);
    }
    return targets;
}

bool forwardTargetListed(const AppState &state, const QString &conversationId)
{
    // Kept in a local so that begin() and end() belong to the same list.
    const auto listed = state.conversationOperations().recentConversations();
    return std::any_of(listed.begin(), listed.end(),
                       [&](const ConversationRecord &conversation) { return conversation.id() == conversationId; });
}

Task<std::optional<ConversationRecord>> chooseForwardTarget(QWidget &screen, const AppState *state,
                                                            QString sourceConversationId)
{
    const auto targets = forwardTargets(*state, sourceConversationId);
    if (targets.isEmpty()) {
        showError(screen, ForwardTargetSheet::kNoTargetText);
        co_return std::nullopt;
    }
    Navigator *navigator = Navigator::of(&screen);
    if (!navigator)
        co_return std::nullopt;
    const QVariant chosen = co_await navigator->open(new ForwardTargetSheet(*state, targets));
    // An invalid answer means that the sheet ended without a choice.
    if (!chosen.isValid())
        co_return std::nullopt;
    const QString targetId = chosen.toString();
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const ConversationRecord &record) { return record.id() == targetId; });
    if (target == targets.end())
        co_return std::nullopt;
    co_return *target;
}

ForwardTargetSheet::ForwardTargetSheet(const AppState &state, const QList<ConversationRecord> &targets, QWidget *parent)
    : Sheet(kTitle, parent)
{
    setObjectName("forward-targets");
    // The view does not own its model, so the sheet does.
    auto *model = new QStandardItemModel(this);
    for (const auto &target : targets) {
        auto *item = new QStandardItem(state.conversationOperations().conversationTitle(target));
        item->setEditable(false);
        item->setData(target.id(), kIdRole);
        model->appendRow(item);
    }
    auto *list = new TileList;
    list->setObjectName("forward-target-list");
    list->setDense(true);
    list->setModel(model);
    list->setLeadingPainter(
        [](QPainter &painter, const QRect &rect, const QModelIndex &) { paintChatIcon(painter, rect); });
    // Three targets give three rows and twenty give seven, the rest being scrolled to; an empty
    // list still gets one.
    const auto rows = std::clamp<qsizetype>(targets.size(), 1, kMostRowsShown);
    // Measured only once the model is set, because the height comes from row 0. Without a row the
    // hint is -1, and the lower bound keeps the height positive.
    list->setFixedHeight(int(rows) * std::max(1, list->sizeHintForRow(0)));
    // The id given to finish() is the answer that chooseForwardTarget() waits for.
    connect(list, &TileList::chosen, this, [this](const QModelIndex &index) { finish(index.data(kIdRole)); });
    setContent(list);
    setInitialFocus(list);
}

} // namespace dravik
