#include "ui/kit/empty_state.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kIconSize = 64;
constexpr float kIconOpacity = 0.45F;
constexpr int kSideMargin = 32;

} // namespace

EmptyState::EmptyState(const Icon &icon, const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_title(new Label(title, theme::TextStyle::Title, this))
    , m_hint(new Label(hint, theme::TextStyle::Body, this))
{
    auto *view = new IconView(icon, kIconSize, this);
    QColor faded = theme::kPrimary;
    faded.setAlphaF(kIconOpacity);
    view->setColor(faded);

    // The texts span the width and wrap within it, centred, so the layout can measure their height.
    for (Label *label : {m_title, m_hint}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWrapping(true);
    }
    m_hint->setColor(theme::kSecondaryText);
    m_hint->setVisible(!hint.isEmpty());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, theme::kGapHuge, kSideMargin, theme::kGapHuge);
    column->setSpacing(theme::kGapSmall);
    column->addStretch(1);
    column->addWidget(view, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGap);
    column->addWidget(m_title);
    column->addWidget(m_hint);
    column->addStretch(1);
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::hint() const
{
    return m_hint->text();
}

} // namespace dravik
