/*
 * Shows the selection's state in two buttons and passes their clicks to MergeSelection. It keeps
 * no count or flag of its own: changed() leads to refresh(), which reads everything again.
 */
#include "ui/chat/merge_toolbar.h"

#include "ui/chat/merge_selection.h"
#include "ui/kit/button.h"
#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace dravik {

MergeToolbar::MergeToolbar(MergeSelection &selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
{
    setObjectName("merge-toolbar");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(theme::kGapLarge, theme::kGapMedium, theme::kGapLarge, theme::kGapMedium);
    m_cancel = new Button("取消", Button::Kind::Text, this);
    m_cancel->setObjectName("merge-cancel");
    connect(m_cancel, &Button::clicked, &m_selection, &MergeSelection::cancel);
    row->addWidget(m_cancel);
    row->addStretch();
    m_forward = new Button({}, Button::Kind::Primary, this);
    m_forward->setObjectName("merge-forward");
    m_forward->setLeadingIcon(Icon("share"));
    connect(m_forward, &Button::clicked, &m_selection, [this] { m_selection.send(); });
    row->addWidget(m_forward);
    connect(&m_selection, &MergeSelection::changed, this, &MergeToolbar::refresh);
    // changed() reports later changes only, so the first label and enabled states are set here.
    refresh();
}

void MergeToolbar::refresh()
{
    const bool sending = m_selection.sending();
    m_cancel->setEnabled(!sending);
    // Three ticked messages give "合并转发 (3)". With none ticked the button shows 0 and is disabled,
    // matching send(), which returns at once on an empty selection.
    m_forward->setLabel(sending ? kSendingLabel : "合并转发 (" + QString::number(m_selection.count()) + ")");
    m_forward->setEnabled(!sending && m_selection.count() > 0);
}

void MergeToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kSurface);
    // Drawn after the surface, which would otherwise cover this one-pixel line along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), theme::kDivider);
}

} // namespace dravik
