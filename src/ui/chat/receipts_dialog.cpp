/*
 * Fills the sheet's list once, from the receipts and members given to the constructor. Each
 * receipt becomes one model row in the order given, carrying a name, the words of receiptStatus
 * and the member's JSON. The list's leading painter turns that JSON back into a record to draw the
 * avatar.
 */
#include "ui/chat/receipts_dialog.h"

#include "core/state/app_state.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMostRowsShown = 6;
constexpr int kMemberRole = Qt::UserRole + 1;

std::optional<MemberRecord> memberWithId(const QList<MemberRecord> &members, const QString &id)
{
    for (const auto &member : members) {
        if (member.id() == id)
            return member;
    }
    return std::nullopt;
}

} // namespace

QString receiptStatus(const ReceiptRecord &receipt)
{
    // A processed time outranks the received flag: such a receipt shows the time whatever
    // received() says.
    if (const auto processed = receipt.processedAt())
        return ReceiptsSheet::kProcessedPrefix + shortTime(*processed);
    return receipt.received() ? ReceiptsSheet::kReceivedText : ReceiptsSheet::kUnconfirmedText;
}

ReceiptsSheet::ReceiptsSheet(AppState &state, const QList<ReceiptRecord> &receipts, const QList<MemberRecord> &members,
                             QWidget *parent)
    : Sheet(kTitle, parent)
{
    setObjectName("message-receipts");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    auto *note = new Label(kNote, theme::TextStyle::Caption, content);
    note->setColor(theme::kSecondaryText);
    note->setWrapping(true);
    column->addWidget(note);

    auto *model = new QStandardItemModel(this);
    for (const auto &receipt : receipts) {
        const auto member = memberWithId(members, receipt.userId());
        // A receipt may name someone who isn't among the members, or whose display name is empty;
        // the row then shows the user id.
        const QString name = member && !member->displayName().isEmpty() ? member->displayName() : receipt.userId();
        auto *item = new QStandardItem(name);
        item->setEditable(false);
        item->setData(receiptStatus(receipt), TileRole::Subtitle);
        // An empty object stands for an unknown member; the painter below tests for it and passes
        // no record.
        item->setData(member ? member->json() : QJsonObject(), kMemberRole);
        model->appendRow(item);
    }
    auto *list = new TileList(content);
    list->setObjectName("receipt-list");
    list->setDense(true);
    list->setModel(model);
    auto *avatars = new AvatarPainter(state, *list->viewport());
    list->setLeadingPainter([avatars](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        const QJsonObject member = index.data(kMemberRole).toJsonObject();
        const QRectF square(rect.center().x() - kAvatarSize / 2.0, rect.center().y() - kAvatarSize / 2.0, kAvatarSize,
                            kAvatarSize);
        avatars->paintPerson(painter, square, member.isEmpty() ? std::nullopt : std::optional(MemberRecord(member)));
    });
    // The list is sized to its rows up to six: 3 receipts give three rows' height, 10 give six.
    // The model must be set before this, since the height is measured on its first row.
    const auto rows = std::clamp<qsizetype>(receipts.size(), 1, kMostRowsShown);
    list->setFixedHeight(int(rows) * std::max(1, list->sizeHintForRow(0)));
    column->addWidget(list);
    setContent(content);
    setInitialFocus(list);
}

} // namespace dravik
