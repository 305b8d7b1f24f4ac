// An administrator signed in against the stand-in service, with a shown window whose navigator carries the
// administration screens. The organization has a department with a sub-department, a colleague in each, a digital
// employee reporting its host, and a group that the administrator owns.
#pragma once

#include "../common/avatar_fixture.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"

#include <QWidget>

namespace dravik::test {

class AdminFixture : public AvatarFixture {
protected:
    AdminFixture();
    ~AdminFixture() override;

    // Signs in (as alice, the administrator, unless told otherwise) and shows an empty window.
    void openWindow(const QString &username = "alice", QSize size = {1000, 720});
    // Pushes the page onto the navigator and lets it settle.
    template <class P>
    P *push(P *page)
    {
        m_navigator->push(page);
        settle();
        return page;
    }

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    // The visible widget of that name, waited for.
    template <class T = QWidget>
    T *shown(const QString &name) const
    {
        T *found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (T *each : m_window->findChildren<T *>(name)) {
                if (each->isVisibleTo(m_window.get()))
                    found = each;
            }
            return found != nullptr;
        });
        return found;
    }

    static void click(QWidget *widget);
    // The text of the notice bar, empty when none shows.
    QString notice() const;
    // The service makes the member an ordinary member and tells everyone; waits until the state has heard it.
    void demote(const QString &memberId);
    // The entry on top of the navigator.
    Entry *top() const { return m_navigator->top(); }
    // Every request the stand-in logged with the method and path below "/v1".
    qsizetype requests(const QByteArray &method, const QString &path);

    QString m_groupId;

    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
};

} // namespace dravik::test
