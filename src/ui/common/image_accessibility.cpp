#include "ui/common/image_accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace dravik {

namespace {

constexpr auto kImageProperty = "dravik-accessible-image";

QAccessibleInterface *imageInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kImageProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
}

} // namespace

void describeAsImage(QWidget &widget)
{
    // Qt keeps its interface factories for the whole process; ours is added the first time it is needed.
    static const bool installed = [] {
        QAccessible::installFactory(imageInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(kImageProperty, true);
}

} // namespace dravik
