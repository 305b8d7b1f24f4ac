// What a screen reader finds of a running program: its accessible elements with their names, roles and places on
// the screen, read over the desktop's accessibility bus. The end-to-end tests find what to click and what is shown
// this way, as assistive technology does, without any hook in the program.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace dravik::test {

struct AccessibleElement {
    QString name;
    QString role;
    // On the screen; empty for an element that has no place of its own.
    QRect extents;
    bool showing = false;
};

class ScreenReader {
public:
    // The program is known by its application name.
    explicit ScreenReader(QString application);
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Every element of the program's windows that shows, in tree order; none before the program has registered.
    QList<AccessibleElement> elements() const;
    // The first showing element that satisfies the test.
    std::optional<AccessibleElement> find(const std::function<bool(const AccessibleElement &)> &test) const;
    std::optional<AccessibleElement> findNamed(const QString &name, const QString &role = {}) const;
    bool showsText(const QString &text) const;

private:
    QString m_application;
};

} // namespace dravik::test
