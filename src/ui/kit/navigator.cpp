#include "ui/kit/navigator.h"

#include "ui/kit/notice_bar.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace dravik {

namespace {

// Lies over the pages under a dialog, sheet or menu: dims them (but for a menu) and takes the clicks outside.
class Layer : public QWidget {
public:
    Layer(Entry *entry, QWidget *parent)
        : QWidget(parent)
        , m_entry(entry)
    {
        entry->setParent(this);
        entry->installEventFilter(this);
    }

    void place()
    {
        if (m_entry)
            m_entry->setGeometry(m_entry->placement(rect()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_entry || m_entry->kind() == Entry::Kind::Menu)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), theme::kScrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_entry && m_entry->isClosable() && m_entry->closesOnClickOutside())
            m_entry->finish();
    }

    void resizeEvent(QResizeEvent *) override { place(); }

    // The entry is placed again when what it holds asks for another size, such as a field that grew a line.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_entry && event->type() == QEvent::LayoutRequest)
            place();
        return false;
    }

private:
    QPointer<Entry> m_entry;
};

} // namespace

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
    , m_notices(new NoticeBar(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepFocusInside(now); });
}

Navigator::~Navigator()
{
    // The entries go first, while the list that their removal touches still exists.
    const QList<Shown> shown = std::exchange(m_shown, {});
    for (const Shown &item : shown) {
        if (item.entry)
            disconnect(item.entry, nullptr, this, nullptr);
        delete item.frame;
    }
}

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *widget = context; widget; widget = widget->parentWidget())
        if (auto *navigator = qobject_cast<const Navigator *>(widget))
            return const_cast<Navigator *>(navigator);
    return nullptr;
}

Task<QVariant> Navigator::open(Entry *entry)
{
    Shown shown{.entry = entry, .raw = entry, .frame = entry, .completer = {}, .focusBefore = qApp->focusWidget()};
    if (entry->isOverlay())
        shown.frame = new Layer(entry, this);
    else
        entry->setParent(this);
    m_shown.append(shown);

    connect(entry, &Entry::finished, this, [this, entry](const QVariant &result) { remove(entry, &result); });
    connect(entry, &QObject::destroyed, this, [this, entry] { remove(entry, nullptr); });

    place(shown);
    shown.frame->show();
    shown.frame->raise();
    m_notices->raise();
    showTopmost();
    entry->initialFocus()->setFocus(Qt::OtherFocusReason);
    emit changed();
    return shown.completer.task();
}

Task<QVariant> Navigator::replace(Entry *page)
{
    Entry *replaced = topPage();
    Task<QVariant> task = open(page);
    if (replaced)
        replaced->finish();
    return task;
}

Task<QVariant> Navigator::replaceFirst(Entry *page)
{
    if (m_shown.isEmpty())
        return open(page);
    Entry *replaced = m_shown.first().raw;
    const Shown shown{.entry = page, .raw = page, .frame = page, .completer = {}, .focusBefore = {}};
    page->setParent(this);
    m_shown.insert(1, shown);
    connect(page, &Entry::finished, this, [this, page](const QVariant &result) { remove(page, &result); });
    connect(page, &QObject::destroyed, this, [this, page] { remove(page, nullptr); });
    place(shown);
    if (m_shown.size() > 2)
        page->stackUnder(m_shown.at(2).frame);
    else
        page->raise();
    m_notices->raise();
    const bool onTop = m_shown.size() == 2;
    replaced->finish();
    if (onTop)
        page->initialFocus()->setFocus(Qt::OtherFocusReason);
    return shown.completer.task();
}

bool Navigator::pop(const QVariant &result)
{
    Entry *page = top();
    if (!page || page->isOverlay() || !page->isClosable() || m_shown.size() == 1)
        return false;
    page->finish(result);
    return true;
}

bool Navigator::closeTop()
{
    Entry *entry = top();
    if (!entry || !entry->isClosable())
        return false;
    if (!entry->isOverlay() && m_shown.size() == 1)
        return false;
    entry->finish();
    return true;
}

Entry *Navigator::top() const
{
    return m_shown.isEmpty() ? nullptr : m_shown.last().raw;
}

QList<Entry *> Navigator::entries() const
{
    QList<Entry *> result;
    for (const Shown &shown : m_shown)
        result.append(shown.raw);
    return result;
}

Entry *Navigator::topPage() const
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if (!it->raw->isOverlay())
            return it->raw;
    return nullptr;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Shown &shown : m_shown)
        place(shown);
    m_notices->place();
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && closeTop())
        return;
    QWidget::keyPressEvent(event);
}

void Navigator::place(const Shown &shown)
{
    if (shown.frame == shown.raw) {
        shown.frame->setGeometry(rect());
        return;
    }
    shown.frame->setGeometry(rect());
    static_cast<Layer *>(shown.frame)->place();
}

void Navigator::remove(Entry *entry, const QVariant *result)
{
    const auto found =
        std::find_if(m_shown.begin(), m_shown.end(), [entry](const Shown &shown) { return shown.raw == entry; });
    if (found == m_shown.end())
        return;
    const bool wasTop = found + 1 == m_shown.end();
    const Shown shown = std::move(*found);
    m_shown.erase(found);
    // Hidden with the focus inside, the entry would pass it on as if by Tab, and whatever took it would wear a
    // keyboard focus ring that no key asked for. The focus goes back below, by no key.
    if (QWidget *focused = qApp->focusWidget();
        focused && (focused == shown.frame || shown.frame->isAncestorOf(focused)))
        focused->clearFocus();

    if (result) {
        disconnect(entry, nullptr, this, nullptr);
        shown.frame->hide();
        shown.frame->deleteLater();
    } else if (shown.frame != shown.raw) {
        shown.frame->deleteLater();
    }
    showTopmost();
    if (wasTop) {
        if (shown.focusBefore && shown.focusBefore->isVisible() && shown.focusBefore->isEnabled())
            shown.focusBefore->setFocus(Qt::OtherFocusReason);
        else if (Entry *now = top())
            now->initialFocus()->setFocus(Qt::OtherFocusReason);
    }
    emit changed();
    if (result)
        shown.completer.complete(*result);
}

void Navigator::showTopmost()
{
    // Only the top page is shown, with the overlays opened above it.
    bool aboveTopPage = true;
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        const bool isPage = !it->raw->isOverlay();
        it->frame->setVisible(aboveTopPage);
        if (isPage)
            aboveTopPage = false;
    }
}

void Navigator::keepFocusInside(QWidget *now)
{
    Entry *entry = top();
    if (!entry)
        return;
    if (!now) {
        // The focused widget was hidden or disabled: the entry itself takes the focus, so Escape still works.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!qApp->focusWidget() && isActiveWindow() && top())
                    top()->initialFocus()->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return;
    }
    if (now == entry || entry->isAncestorOf(now) || !isAncestorOf(now))
        return;
    entry->initialFocus()->setFocus(Qt::OtherFocusReason);
}

} // namespace dravik
