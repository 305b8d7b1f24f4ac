// The one navigator inside the window. Pages, dialogs, sheets and menus are entries on it, and opening one gives a
// task that ends with the entry's result. The last entry is on top: it alone takes input, Escape closes it when it
// may be closed, and the focus goes back to where it was once it has gone. Its notice bar shows short messages.
#pragma once

#include "base/task.h"
#include "ui/kit/entry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace dravik {

class NoticeBar;

class Navigator : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that shows the widget, or null.
    static Navigator *of(const QWidget *context);

    // Shows the entry on top and takes it over. The task ends with the entry's result, or with a null value when it
    // was closed without one; it fails with Abandoned when the entry is destroyed unfinished.
    Task<QVariant> open(Entry *entry);
    // The same as open(), named for pages.
    Task<QVariant> push(Entry *page) { return open(page); }
    // Ends the page on top with the result, unless it is the first page or may not be left now.
    bool pop(const QVariant &result = {});
    // Ends the page on top with no result and shows the new one in its place.
    Task<QVariant> replace(Entry *page);
    // Ends the first page with no result and shows the new one as the first in its place. What stands above stays
    // on top, and the new page is seen once it comes to the top.
    Task<QVariant> replaceFirst(Entry *page);
    // Ends the entry on top, when it may be closed and is not the first page.
    bool closeTop();

    Entry *top() const;
    QList<Entry *> entries() const;
    // The topmost page (not an overlay).
    Entry *topPage() const;

    NoticeBar &notices() const { return *m_notices; }

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Shown {
        QPointer<Entry> entry;
        Entry *raw;     // still comparable once the entry is being destroyed
        QWidget *frame; // the entry itself for a page, else the layer over the pages
        Completer<QVariant> completer;
        QPointer<QWidget> focusBefore;
    };

    QList<Shown> m_shown;
    NoticeBar *m_notices;

    void place(const Shown &shown);
    void remove(Entry *entry, const QVariant *result);
    void showTopmost();
    void keepFocusInside(QWidget *now);
};

} // namespace dravik
