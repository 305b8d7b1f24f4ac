// The page "更新日志": the installed version, and the notes of it and of every older version, newest first, with the
// manual update check. Once the session, the organization or the user's access has changed it shows only that it is
// out of date.
#pragma once

#include "core/state/release_notes.h"
#include "ui/kit/page.h"

#include <QHash>

#include <memory>

class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class IconButton;
class Label;
class ProgressBar;

class ReleaseNotesPage : public Page {
    Q_OBJECT

public:
    explicit ReleaseNotesPage(AppState &state, QWidget *parent = nullptr);

    const std::shared_ptr<ReleaseNotes> &notes() const { return m_notes; }

private:
    void changed();
    void updateCards();

    AppState &m_state;
    std::shared_ptr<ReleaseNotes> m_notes;
    IconButton *m_check;
    IconButton *m_reload;
    QWidget *m_stale;
    QWidget *m_list;
    ProgressBar *m_progress;
    QWidget *m_errorRow;
    Label *m_error;
    Label *m_empty;
    QVBoxLayout *m_cards;
    // The releases whose cards are shown: a change of the state alone leaves the cards alone.
    QList<ReleaseNote> m_shown;
};

} // namespace dravik
