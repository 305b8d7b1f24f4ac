#include "ui/kit/empty_state.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kIconSize = 64;
constexpr float kIconOpacity = 0.45F;
constexpr int kMaximumTextWidth = 360;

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

    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWrapping(true);
    m_title->setMaximumWidth(kMaximumTextWidth);
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->setWrapping(true);
    m_hint->setColor(theme::kSecondaryText);
    m_hint->setMaximumWidth(kMaximumTextWidth);
    m_hint->setVisible(!hint.isEmpty());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapHuge, theme::kGapHuge, theme::kGapHuge, theme::kGapHuge);
    column->setSpacing(theme::kGap);
    column->addStretch(1);
    column->addWidget(view, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGapSmall);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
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
