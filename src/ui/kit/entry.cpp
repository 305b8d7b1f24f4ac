#include "ui/kit/entry.h"

#include "ui/kit/navigator.h"

namespace dravik {

namespace {

constexpr int kOverlayMargin = 24;
constexpr int kSheetMaximumWidth = 640;

} // namespace

Entry::Entry(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // It can hold the focus when nothing inside it takes any, so that Escape still reaches the navigator.
    setFocusPolicy(Qt::ClickFocus);
}

void Entry::setClosable(bool closable)
{
    if (closable == m_closable)
        return;
    m_closable = closable;
    emit closableChanged(closable);
}

QWidget *Entry::initialFocus() const
{
    if (QWidget *chosen = chosenInitialFocus())
        return chosen;
    if (QWidget *first = firstFocusable(this))
        return first;
    return const_cast<Entry *>(this);
}

QWidget *Entry::chosenInitialFocus() const
{
    return m_initialFocus && m_initialFocus->isEnabled() ? m_initialFocus.data() : nullptr;
}

QWidget *Entry::firstFocusable(const QWidget *within) const
{
    if (!within)
        return nullptr;
    for (QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (!within->isAncestorOf(widget))
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this))
            return widget;
    }
    return nullptr;
}

void Entry::finish(const QVariant &result)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(result);
}

QRect Entry::placement(const QRect &area) const
{
    if (m_kind == Kind::Page)
        return area;
    const QRect room = area.adjusted(kOverlayMargin, kOverlayMargin, -kOverlayMargin, -kOverlayMargin);
    const int width = std::clamp(sizeHint().width(), std::min(minimumSizeHint().width(), room.width()), room.width());
    const int wanted = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    if (m_kind == Kind::Sheet) {
        const int sheetWidth = std::min(area.width(), kSheetMaximumWidth);
        const int sheetHeight = std::min(hasHeightForWidth() ? heightForWidth(sheetWidth) : sizeHint().height(),
                                         area.height() - kOverlayMargin);
        return {area.center().x() - sheetWidth / 2, area.bottom() + 1 - sheetHeight, sheetWidth, sheetHeight};
    }
    const int height = std::min(wanted, room.height());
    QRect placed(0, 0, width, height);
    placed.moveCenter(area.center());
    return placed;
}

Navigator *Entry::navigator() const
{
    return Navigator::of(this);
}

} // namespace dravik
