// Turning the event loop until something has happened, and readable failures for Qt's types.
#pragma once

#include "base/task.h"

#include <QJsonObject>

#include <functional>
#include <ostream>
#include <source_location>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QByteArray &bytes, std::ostream *out);
void PrintTo(const QJsonValue &value, std::ostream *out);
void PrintTo(const QJsonObject &object, std::ostream *out);
QT_END_NAMESPACE

namespace dravik::test {

// Ends the test when the condition hasn't come true after a generous real time.
void waitUntil(const std::function<bool()> &condition, std::source_location where = std::source_location::current());

// Delivers what is queued, and what that queues in turn. Doesn't wait for the network or for other threads.
void settle();

// The task's value, or its failure thrown.
template <class T>
T wait(const Task<T> &task, std::source_location where = std::source_location::current())
{
    waitUntil([&] { return task.done(); }, where);
    return task.result();
}

// The error of type E that the task must end with.
template <class E, class T>
E failure(const Task<T> &task, std::source_location where = std::source_location::current())
{
    try {
        wait(task, where);
    } catch (const E &error) {
        return error;
    }
    throw std::logic_error("the task of line " + std::to_string(where.line()) + " did not fail");
}

} // namespace dravik::test
