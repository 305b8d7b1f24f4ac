/*
 * Drives the Qt event loop by hand so that a test can wait for asynchronous work, and prints Qt
 * strings, bytes and JSON legibly. Both waits are built on one turn of the loop, repeated until a
 * condition holds or for a fixed count.
 */
#include "support/wait.h"

#include "base/json.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

QT_BEGIN_NAMESPACE

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.left(1000).toStdString() << '"';
}

void PrintTo(const QJsonValue &value, std::ostream *out)
{
    *out << dravik::json::write(value).toStdString();
}

void PrintTo(const QJsonObject &object, std::ostream *out)
{
    PrintTo(QJsonValue(object), out);
}

QT_END_NAMESPACE

namespace dravik::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 40s;
constexpr auto kRecheckInterval = 5ms;
constexpr int kSettlingTurns = 50;

void turn(QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    // processEvents alone leaves deleteLater objects alive when no outer loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void waitUntil(const std::function<bool()> &condition, std::source_location where)
{
    const QDeadlineTimer deadline(kPatience);
    QTimer recheck;
    // Wakes the blocking turn below, so a condition that changes without posting an event is still
    // tested again.
    recheck.start(kRecheckInterval);
    while (!condition()) {
        // Reached after a failed test of the condition, so success in the last turn still counts.
        if (deadline.hasExpired())
            throw std::logic_error(
                QString("%1:%2: waited in vain").arg(where.file_name()).arg(where.line()).toStdString());
        turn(QEventLoop::WaitForMoreEvents);
    }
}

void settle()
{
    for (int turns = 0; turns < kSettlingTurns; ++turns)
        turn(QEventLoop::AllEvents);
}

} // namespace dravik::test
