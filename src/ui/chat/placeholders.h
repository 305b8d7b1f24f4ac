// What a voice message and an agent's request show until the player and the agents' cards take their place: the
// voice message's length with a play button, and a request's kind with a note that it is answered elsewhere.
#pragma once

#include "ui/kit/icon.h"

#include <QWidget>

#include <functional>

namespace dravik {

class VoiceMessagePlaceholder : public QWidget {
    Q_OBJECT

public:
    struct State {
        qint64 seconds = 0;
        bool mine = false;
        bool loading = false;
        bool playing = false;
    };

    VoiceMessagePlaceholder(State state, std::function<void()> onTap, QWidget *parent = nullptr);
};

class AgentRequestPlaceholder : public QWidget {
    Q_OBJECT

public:
    AgentRequestPlaceholder(const Icon &icon, const QString &title, QWidget *parent = nullptr);
};

} // namespace dravik
