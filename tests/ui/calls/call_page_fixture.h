// A signed-in member (alice) with a call page on a navigator, against the stand-in; bob is the other party.
#pragma once

#include "../common/avatar_fixture.h"
#include "core/records/call_record.h"
#include "ui/calls/call_control.h"
#include "ui/calls/call_page.h"
#include "ui/kit/navigator.h"

#include <QPointer>

namespace dravik {
class ChatPage;
}

namespace dravik::test {

class CallPageFixture : public AvatarFixture {
protected:
    CallPageFixture();
    ~CallPageFixture() override;

    // Rings alice from bob, or bob from alice, on the service.
    QString ringFromBob(const QString &mode = "audio");
    QString ringToBob(const QString &mode = "audio");
    // What bob does on his device.
    void bobActs(const QString &callId, const QString &action);

    CallPage &openCall(const QString &callId);
    // The chat of alice's direct conversation with bob, opened on the navigator.
    ChatPage *openDirectChat();
    CallPage &page() { return *m_page; }
    bool pageOpen() const { return m_page && !m_page->isFinished(); }
    Navigator &navigator() { return *m_navigator; }

    CallControl *control(const QString &name) const;
    // The labels of the visible call buttons, left to right.
    QStringList callButtons() const;
    QString shownText(const QString &name) const;
    bool shown(const QString &name) const;
    void click(const QString &name);
    // The actions alice's client sent for the call, in order.
    QStringList sentActions(const QString &callId) const;

    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_navigator;
    QPointer<CallPage> m_page;
};

} // namespace dravik::test
