// What a card or prompt that opens a secure form captured when it began: the session's client, its generation and
// the conversation's access version. The form may be answered only while all of it still holds, so that nothing
// typed reaches a host after a sign-out, an organization switch or a loss of access.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace dravik {

class Api;
class AppState;

// True while the context of an open form is still valid.
using CurrencyCheck = std::function<bool()>;

struct SecureFormContext {
    enum class Hidden { Allowed, Ends };

    QPointer<AppState> state;
    std::shared_ptr<Api> api;
    quint64 generation = 0;
    int accessVersion = 0;
    QString conversationId;
    // Whether hiding the conversation on this device ends the context too.
    Hidden hidden = Hidden::Ends;

    static SecureFormContext capture(AppState &state, const QString &conversationId, Hidden hidden = Hidden::Ends);

    bool current() const;
    CurrencyCheck check() const
    {
        return [context = *this] { return context.current(); };
    }
};

// The user is a person, not an agent; only people answer secure forms.
bool isHumanUser(const AppState &state);

} // namespace dravik
