// Something shown on the navigator: a page, a dialog, a sheet or a menu. It ends once, with a result, which is what
// whoever opened it awaits.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace dravik {

class Navigator;

class Entry : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Page, Dialog, Sheet, Menu };

    Kind kind() const { return m_kind; }
    bool isOverlay() const { return m_kind != Kind::Page; }

    // Whether Escape, the back button and a click outside may close it (with no result).
    bool isClosable() const { return m_closable; }
    void setClosable(bool closable);

    // The widget that has the focus when the entry opens; else the first that takes it by Tab.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }
    QWidget *initialFocus() const;

    bool isFinished() const { return m_finished; }
    // Closes the entry; the navigator removes it and hands `result` to whoever awaits it. Only the first call counts.
    void finish(const QVariant &result = {});

    Navigator *navigator() const;

    // Where the entry stands within the navigator's area: a page fills it, a dialog is centred, a sheet rises from
    // the bottom.
    virtual QRect placement(const QRect &area) const;

signals:
    void finished(const QVariant &result);
    void closableChanged(bool closable);

protected:
    explicit Entry(Kind kind, QWidget *parent = nullptr);

private:
    Kind m_kind;
    bool m_closable = true;
    bool m_finished = false;
    QPointer<QWidget> m_initialFocus;
};

} // namespace dravik
