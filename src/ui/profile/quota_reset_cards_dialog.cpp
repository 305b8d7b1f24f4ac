/*
 * Fetches one employee's reset cards, lists them, and spends the chosen one after a confirmation.
 * The visible state is derived in one place: actions change fields such as m_selected, m_loading
 * or m_using, and updateNow() turns them into one of three faces, gone, list or confirmation. A
 * row's button leads through select() to the confirmation, whose button runs useCard(), and that
 * ends by loading the list again. m_isCurrent() is asked anew at these steps, because the session
 * or the employee can change during a request.
 */
#include "ui/profile/quota_reset_cards_dialog.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kForbidden = 403;
// In pixels. A text that needs 90 gets 90, one that needs 300 gets 240 and scrolls.
constexpr int kTallestConfirmation = 240;

// The confirmation's text, as tall as it needs up to a limit, scrolling beyond it: a long name makes it long.
class ScrollingText : public ScrollPane {
public:
    explicit ScrollingText(Label *label)
        : ScrollPane(label)
        , m_label(label)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The scroll area fills what it holds with the window's grey; the dialog is white.
        label->setAutoFillBackground(false);
        // The right margin keeps the lines off the scroll bar that appears once the text passes
        // the limit.
        label->setContentsMargins(0, 0, theme::kGap, 0);
    }

    // Without this a layout would keep the height from sizeHint() at whatever width it gives, and
    // text that wraps into more lines would not get more room.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::min(m_label->heightForWidth(width), kTallestConfirmation);
    }
    // The height is worked out for the very width it is returned with, so the hint agrees with
    // heightForWidth().
    QSize sizeHint() const override
    {
        const int width = m_label->sizeHint().width();
        return {width, heightForWidth(width)};
    }

private:
    Label *m_label;
};

// For the agent "a1" this is agents/a1/quota-reset-cards; useCard() appends the card's id and
// "use" to it.
ApiPath cardsPath(const QString &agentId)
{
    return ApiPath("agents") / agentId / "quota-reset-cards";
}

Label *wrapped(const QString &text = {}, const QColor &color = theme::kText)
{
    auto *label = new Label(text);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

} // namespace

// m_rows is constructed on m_list, so m_list has to stay declared before m_rows in the class:
// members are initialized in the order of their declaration.
QuotaResetCardsDialog::QuotaResetCardsDialog(AppState &state, OrganizationScope scope, QString agentId,
                                             std::function<bool()> isCurrent, std::function<void()> onUsed,
                                             QWidget *parent)
    : Dialog("额度重置卡", parent)
    , m_state(state)
    , m_scope(scope)
    , m_agentId(std::move(agentId))
    , m_isCurrent(std::move(isCurrent))
    , m_onUsed(std::move(onUsed))
    , m_gone(wrapped("成员不可用或组织已切换", theme::kSecondaryText))
    , m_noticeLabel(wrapped({}, theme::kPrimary))
    , m_spinner(new Spinner)
    , m_listText(wrapped({}, theme::kSecondaryText))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
    , m_confirmation(wrapped())
{
    setObjectName("quota-reset-cards");
    m_noticeLabel->setObjectName("quota-reset-notice");
    m_listText->setObjectName("quota-reset-list-text");
    m_confirmation->setObjectName("quota-reset-confirmation");
    m_gone->setObjectName("quota-reset-gone");
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(m_gone);
    column->addWidget(m_noticeLabel);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_listText);
    column->addWidget(m_list);
    m_confirmationPane = new ScrollingText(m_confirmation);
    column->addWidget(m_confirmationPane);
    setContent(content);

    m_refresh = addButton("刷新", Button::Kind::Text);
    m_refresh->setObjectName("quota-reset-refresh");
    m_close = addButton("关闭", Button::Kind::Secondary, false);
    m_close->setObjectName("quota-reset-close");
    m_cancel = addButton("取消", Button::Kind::Text);
    m_cancel->setObjectName("quota-reset-cancel");
    m_confirm = addButton("确认使用", Button::Kind::Primary);
    m_confirm->setObjectName("quota-reset-confirm");

    // A refresh by hand drops the last outcome. The reload at the end of useCard() calls load()
    // directly, so its notice stays above the new list.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        m_notice.clear();
        load();
    });
    // Goes back to the cards already loaded, without a new request.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_selected.reset();
        updateNow();
    });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (m_selected)
            useCard(*m_selected);
    });
    connect(&m_state, &AppState::changed, this, &QuotaResetCardsDialog::updateNow);
    // Has to come last: load() begins with updateNow(), which uses the pane and the four buttons,
    // and the button pointers hold no value before addButton() has set them.
    load();
}

// Each call takes a new number, and only the call that holds the latest one may write its result.
// If a refresh starts request 2 while 1 is waiting, the answer to 1 finds 1 != 2 and leaves
// m_loading and the cards to 2.
Task<> QuotaResetCardsDialog::load()
{
    const quint64 request = ++m_request;
    m_loading = true;
    m_loadError.reset();
    updateNow();
    QList<ResetCard> cards;
    std::optional<QString> error;
    try {
        // When the dialog is no longer current no request is sent and the list stays empty.
        if (m_isCurrent()) {
            const auto items = co_await m_state.api()->list(cardsPath(m_agentId));
            for (const QJsonObject &item : items)
                cards.append(ResetCard::from(item));
        }
    } catch (const ApiException &failure) {
        error = failure.status() == kForbidden ? "没有查看该员工重置卡的权限" : "暂时无法读取重置卡";
    } catch (const std::exception &) {
        error = "暂时无法读取重置卡";
    }
    if (request != m_request)
        co_return;
    m_loading = false;
    m_loadError = error;
    // Asked a second time, since the session or employee may have changed during the wait; cards
    // that arrive after that are dropped.
    m_cards = m_isCurrent() ? cards : QList<ResetCard>();
    showCards();
    updateNow();
}

void QuotaResetCardsDialog::select(const ResetCard &card)
{
    if (!m_isCurrent())
        return;
    m_selected = card;
    m_notice.clear();
    updateNow();
}

// The card is taken by value, so the coroutine keeps its own copy while it waits and m_selected
// can be reset.
Task<> QuotaResetCardsDialog::useCard(ResetCard card)
{
    // Lets one request out at a time; a second call during the wait does nothing.
    if (m_using)
        co_return;
    if (!m_isCurrent()) {
        updateNow();
        co_return;
    }
    m_using = true;
    updateNow();
    std::exception_ptr failure;
    try {
        co_await m_state.api()->request("POST", cardsPath(m_agentId) / card.id / "use");
    } catch (...) {
        // Kept for later instead of handled here, so success and failure go through the same steps
        // below. A null pointer stands for success.
        failure = std::current_exception();
    }
    // Runs after a failure as well, since a request whose answer was lost may still have spent the
    // card.
    m_onUsed();
    // Returns with m_using still set; updateNow() allows for that when it decides whether the
    // dialog can be closed.
    if (!m_isCurrent())
        co_return;
    m_using = false;
    m_selected.reset();
    m_notice = resetCardOutcome(failure);
    QAccessibleEvent announced(m_noticeLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&announced);
    load();
}

void QuotaResetCardsDialog::showCards()
{
    // takeAt() hands over the layout item, which does not own its widget, so both are deleted. The
    // widgets go at once, so this must not run inside a click on one of these rows; select()
    // merely hides the list.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype index = 0; index < m_cards.size(); ++index) {
        // Dividers stand between rows only: three cards get two.
        if (index > 0)
            m_rows->addWidget(new Divider);
        const ResetCard card = m_cards.at(index);
        auto *row = new QWidget;
        row->setObjectName("quota-reset-card");
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, theme::kGap, 0, theme::kGap);
        line->addWidget(new Label("有效至 " + card.expiry()), 1);
        auto *use = new Button("使用", Button::Kind::Secondary);
        use->setDense(true);
        use->setObjectName("quota-reset-use");
        // A wrapped text above makes the dialog guess heights; the button keeps its own.
        use->setFixedHeight(use->sizeHint().height());
        // The handler holds a copy of the card, so it does not depend on m_cards, which the next
        // load replaces.
        connect(use, &QAbstractButton::clicked, this, [this, card] { select(card); });
        line->addWidget(use);
        m_rows->addWidget(row);
    }
}

QString QuotaResetCardsDialog::employeeName() const
{
    const auto member = m_state.member(m_agentId);
    const QString name = member ? member->displayName() : QString();
    return name.isEmpty() ? "该数字员工" : name;
}

// Exactly one of current-and-listing, confirming and gone holds, and the widgets below are shown
// by it. Once gone, only the m_gone text and the close button are left.
void QuotaResetCardsDialog::updateNow()
{
    const bool current = m_isCurrent();
    const bool confirming = current && m_selected.has_value();
    const bool listing = current && !confirming;
    setTitle(confirming ? "使用额度重置卡？" : "额度重置卡");
    m_gone->setVisible(!current);
    m_noticeLabel->setText(m_notice);
    m_noticeLabel->setVisible(listing && !m_notice.isEmpty());
    m_spinner->setVisible(listing && m_loading);
    // An error wins over an empty list. The text is empty just when there are cards and no error,
    // so the text and the list never show together.
    QString listText;
    if (m_loadError)
        listText = *m_loadError;
    else if (m_cards.isEmpty())
        listText = "暂无可用重置卡";
    m_listText->setText(listText);
    m_listText->setVisible(listing && !m_loading && !listText.isEmpty());
    m_list->setVisible(listing && !m_loading && !m_loadError && !m_cards.isEmpty());
    // m_selected has a value only in this case, so its expiry may be read only here. The name is
    // looked up again at each update.
    if (confirming) {
        m_confirmation->setText(
            "将消耗 1 张卡，把「" + employeeName() +
            "」的本周已用额度归零，从现在起重新计算 7 天。所有与该员工协作的人共享这次重置。\n\n有效至 " +
            m_selected->expiry());
    }
    m_confirmationPane->setVisible(confirming);
    m_refresh->setVisible(listing);
    m_close->setVisible(!confirming);
    m_cancel->setVisible(confirming);
    m_confirm->setVisible(confirming);
    m_confirm->setLabel(m_using ? "使用中…" : "确认使用");
    m_confirm->setEnabled(!m_using);
    m_cancel->setEnabled(!m_using);
    // A request in flight keeps the dialog open, so its outcome can be shown. Once the dialog is
    // not current there is no outcome to wait for, and it may be closed even with m_using set.
    setClosable(!m_using || !current);
}

} // namespace dravik
