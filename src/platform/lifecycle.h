// Whether the user has the window before them, as the engine reports it.
#pragma once

#include <QObject>

namespace dravik {

class Lifecycle : public QObject {
    Q_OBJECT

public:
    enum class State {
        Resumed,  // the active window
        Inactive, // visible without the focus
        Hidden,   // minimised or in the tray
    };

    State state() const { return m_state; }
    void setState(State state);

signals:
    void changed(dravik::Lifecycle::State state);

private:
    State m_state = State::Resumed;
};

} // namespace dravik
