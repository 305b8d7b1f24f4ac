/*
 * Reads the accessible elements of a running application through blocking D-Bus calls. A query
 * takes the named connection to the accessibility bus, asks the registry for its applications and
 * walks those with the wanted name depth first into a flat list. The lookups filter such a list
 * and keep nothing between calls, so a caller that waits for a change has to ask again. A bus that
 * can't be reached gives an empty list and not an error.
 */
#include "screen_reader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace dravik::test {

namespace {

constexpr auto kConnectionName = "dravik-screen-reader";
constexpr auto kRegistry = "org.a11y.atspi.Registry";
constexpr auto kRootPath = "/org/a11y/atspi/accessible/root";
constexpr auto kAccessible = "org.a11y.atspi.Accessible";
constexpr auto kComponent = "org.a11y.atspi.Component";
constexpr uint kScreenCoordinates = 0;
// The state bit of an element that is on the screen.
constexpr uint kShowingState = 25;
// Deeper than any window of the program nests.
constexpr int kDeepestLevel = 40;

// An accessible object is known by the bus name of the program that owns it together with its
// object path; neither is enough alone.
struct Reference {
    QString service;
    QString path;
};

// The session bus tells where the accessibility bus is.
QDBusConnection accessibilityBus()
{
    // Qt keeps connections by name for the whole process, so later queries find the one opened by
    // the first. An unknown name gives an object that isn't connected.
    QDBusConnection existing(kConnectionName);
    if (existing.isConnected())
        return existing;
    // A plain call: an interface object would introspect, and Qt keeps what it learns for good.
    const auto ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    // Without a usable address the connection fails quietly, which is why elements() checks it.
    const auto address = QDBusConnection::sessionBus().call(ask).arguments().value(0).toString();
    return QDBusConnection::connectToBus(address, kConnectionName);
}

QDBusMessage call(const QDBusConnection &bus, const Reference &element, const char *interface, const char *method,
                  const QList<QVariant> &arguments = {})
{
    // Blocks until the answer or the D-Bus timeout. A failure comes back as a message of another
    // type, not as an exception.
    auto message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message);
}

QList<Reference> children(const QDBusConnection &bus, const Reference &element)
{
    QList<Reference> found;
    const auto reply = call(bus, element, kAccessible, "GetChildren");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // The reply is an array of name and path pairs, unpacked by hand. The argument must be const:
    // on a non-const one, beginStructure would pick the overload for writing.
    const auto list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

QString name(const QDBusConnection &bus, const Reference &element)
{
    // The name is a property and not a method, so it is fetched through the standard properties
    // interface, and its value arrives wrapped in a variant that has to be opened.
    const auto reply =
        call(bus, element, "org.freedesktop.DBus.Properties", "Get", {QString(kAccessible), QString("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QString role(const QDBusConnection &bus, const Reference &element)
{
    const auto reply = call(bus, element, kAccessible, "GetRoleName");
    return reply.arguments().value(0).toString();
}

bool showing(const QDBusConnection &bus, const Reference &element)
{
    const auto reply = call(bus, element, kAccessible, "GetState");
    if (reply.arguments().isEmpty())
        return false;
    // The states come as a bit set spread over 32-bit words. Bit 25 lies in the first word, where
    // its mask is 33554432.
    QList<uint> words;
    const auto states = reply.arguments().first().value<QDBusArgument>();
    states >> words;
    return !words.isEmpty() && (words.first() & (1u << kShowingState));
}

QRect extents(const QDBusConnection &bus, const Reference &element)
{
    // Screen coordinates let a caller click on the result directly. An element without this
    // interface answers with an error and gets an empty rectangle.
    const auto reply = call(bus, element, kComponent, "GetExtents", {kScreenCoordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const auto box = reply.arguments().first().value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

// Hidden branches are left out: a widget that doesn't show has nothing under it that does.
void collect(const QDBusConnection &bus, const Reference &element, int level, QList<AccessibleElement> &found)
{
    // Level 0 lists the application's own children and level 40 is the last one read. The limit
    // also ends the walk if elements should refer back to each other.
    if (level > kDeepestLevel)
        return;
    for (const auto &child : children(bus, element)) {
        // Tested before anything else is read, which spares three calls for the element and all
        // those for its branch.
        if (!showing(bus, child))
            continue;
        // Added before its children, which gives tree order. The last value is true because hidden
        // elements were skipped above.
        found.append({name(bus, child), role(bus, child), extents(bus, child), true});
        collect(bus, child, level + 1, found);
    }
}

} // namespace

ScreenReader::ScreenReader(QString application)
    : m_application(std::move(application))
{
}

// The connection belongs to the name and not to this object. If another reader is still in use,
// its next query opens a new one.
ScreenReader::~ScreenReader()
{
    QDBusConnection::disconnectFromBus(kConnectionName);
}

QList<AccessibleElement> ScreenReader::elements() const
{
    QList<AccessibleElement> found;
    const auto bus = accessibilityBus();
    if (!bus.isConnected())
        return found;
    // The registry root's children are the registered applications. Each one with the wanted name
    // is walked, but the application itself isn't listed.
    for (const auto &application : children(bus, {kRegistry, kRootPath})) {
        if (name(bus, application) == m_application)
            collect(bus, application, 0, found);
    }
    return found;
}

std::optional<AccessibleElement> ScreenReader::find(const std::function<bool(const AccessibleElement &)> &test) const
{
    // The whole tree is read before the first test, so an early match saves no calls.
    for (const auto &element : elements()) {
        if (test(element))
            return element;
    }
    return std::nullopt;
}

std::optional<AccessibleElement> ScreenReader::findNamed(const QString &name, const QString &role) const
{
    // The name must match in full; an empty role accepts any role.
    return find([&](const AccessibleElement &element) {
        return element.name == name && (role.isEmpty() || element.role == role);
    });
}

bool ScreenReader::showsText(const QString &text) const
{
    // A part of a name is enough here, so text inside a longer label counts as shown.
    return find([&](const AccessibleElement &element) { return element.name.contains(text); }).has_value();
}

} // namespace dravik::test
