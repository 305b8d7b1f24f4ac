/*
 * Shows the locally hidden conversations and restores them one by one. updateNow() is the single
 * place that brings the widgets in line with the state and with m_restoring; it runs at
 * construction, on each state change, and before and after a restore. restore() changes
 * m_restoring around the awaited call and leaves the display to updateNow().
 */
#include "ui/home/hidden_conversations_page.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/kit/button.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QVBoxLayout>

namespace dravik {

// Members are initialised in declaration order, so m_list has to stay declared before m_rows and
// m_scroll, which are built from it.
HiddenConversationsPage::HiddenConversationsPage(AppState &state, QWidget *parent)
    : Page("已隐藏的会话", parent)
    , m_state(state)
    , m_empty(new EmptyState(Icon("eye-off", Icon::Shape::Outlined), "没有已隐藏的会话",
                             "在会话列表左滑或右键选择“仅在本机隐藏”后，可在这里恢复。"))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
    , m_scroll(new ScrollPane(m_list))
{
    setObjectName("hidden-conversations-page");
    m_empty->setObjectName("hidden-conversations-empty");
    m_rows->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGap);
    m_rows->setSpacing(0);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll, 1);
    column->addWidget(m_empty, 1);
    setBody(body);
    connect(&m_state, &AppState::changed, this, &HiddenConversationsPage::updateNow);
    updateNow();
}

// The rows are made again only when the hidden ids change; a restore's progress changes the buttons in place.
void HiddenConversationsPage::updateNow()
{
    QStringList ids = m_state.conversationOperations().hiddenConversationIds();
    // Sorting makes the comparison below depend on which ids are hidden, not on the order they
    // arrive in: b, a and a, b give the same rows.
    std::sort(ids.begin(), ids.end());
    m_empty->setVisible(ids.isEmpty());
    m_scroll->setVisible(!ids.isEmpty());
    if (ids != m_shownIds) {
        m_shownIds = ids;
        // takeAt() hands over the layout item but not its widget, so both are deleted. The
        // trailing stretch has no widget, and deleting null does nothing.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (qsizetype index = 0; index < ids.size(); ++index) {
            // Dividers go between rows only: three ids give two dividers.
            if (index > 0)
                m_rows->addWidget(new Divider);
            const QString &id = ids.at(index);
            auto *row = new Tile(m_state.conversationOperations().hiddenConversationTitle(id),
                                 "仅本机隐藏，服务器和其他成员仍保留该会话");
            row->setObjectName("hidden-conversation");
            auto *button = new Button("恢复", Button::Kind::Secondary);
            button->setDense(true);
            button->setObjectName("hidden-conversation-restore");
            // The id is kept on the button so that the loop below can tell which row is being
            // restored.
            button->setProperty("conversationId", id);
            connect(button, &QAbstractButton::clicked, this, [this, id] { restore(id); });
            row->addTrailing(button);
            m_rows->addWidget(row);
        }
        m_rows->addStretch();
    }
    for (Button *button : m_list->findChildren<Button *>("hidden-conversation-restore")) {
        const QString id = button->property("conversationId").toString();
        button->setLabel(m_restoring == id ? "恢复中…" : "恢复");
        // One running restore disables the buttons of all rows, but only its own row shows the
        // progress label.
        button->setEnabled(!m_restoring);
    }
}

Task<> HiddenConversationsPage::restore(QString conversationId)
{
    // A second call during a restore returns at once, also when it doesn't come from a button.
    if (m_restoring)
        co_return;
    m_restoring = conversationId;
    updateNow();
    try {
        co_await m_state.conversationOperations().unhideConversation(conversationId);
    } catch (const std::exception &) {
        showError(*this, QString("恢复失败，请重试"));
    }
    // Reached after success and after a caught failure alike, so the buttons become usable again.
    m_restoring.reset();
    updateNow();
}

} // namespace dravik
