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
    // Whether a click beside a dialog, sheet or menu closes it too (while it may be closed at all).
    bool closesOnClickOutside() const { return m_closesOnClickOutside; }
    void setClosesOnClickOutside(bool closes) { m_closesOnClickOutside = closes; }

    // The widget that has the focus when the entry opens; else the first that takes it by Tab.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }
    virtual QWidget *initialFocus() const;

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

    QWidget *chosenInitialFocus() const;
    // The first widget inside `within` that takes the focus by Tab, or null.
    QWidget *firstFocusable(const QWidget *within) const;

private:
    Kind m_kind;
    bool m_closable = true;
    bool m_closesOnClickOutside = true;
    bool m_finished = false;
    QPointer<QWidget> m_initialFocus;
};

} // namespace dravik
