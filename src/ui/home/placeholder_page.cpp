/*
 * Fills a page or a tab with the same empty state, built from a title, an icon and one fixed note.
 */
#include "ui/home/placeholder_page.h"

#include "ui/kit/empty_state.h"
#include "ui/kit/icon.h"

namespace dravik {

namespace {

constexpr auto kComingSoon = "这部分即将上线，敬请期待";

} // namespace

PlaceholderPage::PlaceholderPage(const QString &title, const QString &icon, QWidget *parent)
    : Page(title, parent)
{
    setBody(makePlaceholder(title, icon));
}

// Without a parent, the caller must see that the widget gets one.
QWidget *makePlaceholder(const QString &title, const QString &icon, QWidget *parent)
{
    auto *placeholder = new EmptyState(Icon(icon, Icon::Shape::Outlined), title, kComingSoon, parent);
    placeholder->setObjectName("placeholder");
    return placeholder;
}

} // namespace dravik
