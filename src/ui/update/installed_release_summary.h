// The dialog that tells, once after sign-in, what changed in the installed version, until the user acknowledges it
// on this machine. It goes away as soon as the session, the organization or the user's access changes.
#pragma once

#include "base/task.h"
#include "core/state/release_notes.h"
#include "ui/kit/dialog.h"

#include <memory>

namespace dravik {

class AppState;

class InstalledReleaseDialog : public Dialog {
    Q_OBJECT

public:
    InstalledReleaseDialog(std::shared_ptr<ReleaseNotes> notes, const ReleaseNote &note, QWidget *parent = nullptr);

    Task<> acknowledge();

private:
    void setSaving(bool saving);

    std::shared_ptr<ReleaseNotes> m_notes;
    Button *m_done;
};

// Shows the summary when the installed release is unseen and the entry that shows `home` is still on top; ends when the
// dialog has closed, or at once when there is nothing to show.
Task<> showInstalledReleaseSummary(QWidget &home, AppState *state, std::shared_ptr<ReleaseNotes> notes);

} // namespace dravik
