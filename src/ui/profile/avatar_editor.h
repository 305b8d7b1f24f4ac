// The signed-in user's own avatar: a photo picked from disk is shrunk to a small PNG on this device and uploaded,
// or the default avatar (the name's initial, or the robot of a digital employee) comes back. The preview is the
// user's own avatar, which follows the state by itself.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

#include <optional>

namespace dravik {

class AppState;
class Button;
class Label;

class AvatarEditor : public Page {
    Q_OBJECT

public:
    explicit AvatarEditor(AppState &state, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString error() const;

    // Picks a photo and uploads it, or with `clear` returns to the default avatar.
    Task<> change(bool clear = false);
    Task<> askToClear();

private:
    void updateNow();
    Task<> changeSteps(bool clear, std::shared_ptr<QString> prepared);

    AppState &m_state;
    bool m_busy = false;
    std::optional<QString> m_error;
    Button *m_choose;
    Button *m_clear;
    Label *m_errorLine;
};

} // namespace dravik
