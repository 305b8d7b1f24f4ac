// A signed-in member (alice, the organization's administrator) in a shown window with the navigator, against the
// stand-in service over TLS: for the agents' cards, dialogs and pages. Helpers press buttons by their label, as a
// person picks them, and read what the service received.
#pragma once

#include "../common/avatar_fixture.h"
#include "ui/kit/button.h"
#include "ui/kit/entry.h"
#include "ui/kit/navigator.h"

#include <QPointer>

namespace dravik::test {

class OversightFixture : public AvatarFixture {
protected:
    OversightFixture();
    ~OversightFixture() override;

    // A window with the navigator, and the widget in it: an entry is opened on the navigator, anything else
    // becomes the first page's body.
    void showInWindow(QWidget *widget, QSize size = {900, 700});

    // The enabled or disabled button with this label that is shown within the widget; fails the test when none is.
    Button *button(QWidget &within, const QString &label);
    // Whether such a button is shown.
    bool hasButton(QWidget &within, const QString &label);
    void click(QAbstractButton *button);
    void press(QWidget &within, const QString &label) { click(button(within, label)); }
    // The top entry of the navigator.
    Entry *top() const { return m_navigator->top(); }
    QString noticeText() const;

    // The JSON bodies the service received for this method and path (below "/v1"), and their raw bytes.
    QList<QJsonObject> bodies(const QByteArray &method, const QByteArray &path);
    QList<QByteArray> rawBodies(const QByteArray &method, const QByteArray &path);
    qsizetype requestCount(const QByteArray &method, const QByteArray &path);

    standin::AgentOversight &oversight() { return domain().agentOversight(); }

    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
};

} // namespace dravik::test
