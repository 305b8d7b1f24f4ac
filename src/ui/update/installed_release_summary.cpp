/*
 * Decides whether the installed release's summary is due, shows it, and waits until it closes. The
 * dialog ends in one of two ways: acknowledge() has saved that the notes were read, or a change of
 * AppState finds that the notes are no longer current. Both sides share one ReleaseNotes, whose
 * isCurrent() is asked again after waiting.
 */
#include "ui/update/installed_release_summary.h"

#include "core/shell/installed_version.h"
#include "core/state/app_state.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"
#include "ui/update/release_details.h"

#include <QVBoxLayout>

namespace dravik {
namespace {

constexpr int kDialogWidth = 460;
// A maximum, not a fixed height: short notes keep the dialog small, longer ones scroll.
constexpr int kContentHeight = 320;

} // namespace

InstalledReleaseDialog::InstalledReleaseDialog(std::shared_ptr<ReleaseNotes> notes, const ReleaseNote &note,
                                               QWidget *parent)
    : Dialog(QString("已更新至 ") + kInstalledVersion, parent)
    , m_notes(std::move(notes))
{
    setObjectName("installed-release-summary");
    setClosesOnClickOutside(false);
    setPreferredWidth(kDialogWidth);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    auto *title = new Label(note.title, theme::TextStyle::Title);
    title->setObjectName("installed-release-title");
    title->setWrapping(true);
    column->addWidget(title);
    column->addWidget(releaseDetails(note));
    column->addStretch();
    auto *scroll = new ScrollPane(content);
    scroll->setMaximumHeight(kContentHeight);
    setContent(scroll);

    m_done = addButton("知道了", Button::Kind::Primary);
    m_done->setObjectName("installed-release-done");
    connect(m_done, &QAbstractButton::clicked, this, [this] { acknowledge(); });
}

// The button's enabled state is also the mark of a save in progress, which acknowledge() reads.
void InstalledReleaseDialog::setSaving(bool saving)
{
    m_done->setLabel(saving ? "保存中…" : "知道了");
    m_done->setEnabled(!saving);
}

Task<> InstalledReleaseDialog::acknowledge()
{
    // A second call during a save returns here, so one dialog never saves twice at once.
    if (!m_notes->isCurrent() || !m_done->isEnabled())
        co_return;
    setSaving(true);
    setError({});
    try {
        // False means the scope has changed: the scope listener takes the dialog away.
        if (co_await m_notes->acknowledgeInstalledRelease())
            finish();
    } catch (const std::exception &) {
        // With the scope gone the button stays disabled, as the listener closes the dialog.
        // Otherwise it is enabled again for another try.
        if (m_notes->isCurrent()) {
            setSaving(false);
            setError("无法保存已阅状态，请重试");
        }
    }
}

Task<> showInstalledReleaseSummary(QWidget &home, AppState *state, std::shared_ptr<ReleaseNotes> notes)
{
    // Owned by the home screen: nothing below runs once it is gone.
    const std::optional<ReleaseNote> unseen = co_await notes->unseenInstalledRelease();
    if (!unseen || !notes->isCurrent())
        co_return;
    Navigator *navigator = Navigator::of(&home);
    // Over another page or dialog the summary is not shown in this scope at all.
    const Entry *top = navigator ? navigator->top() : nullptr;
    // isAncestorOf() is false for the widget itself, so a home that is its own entry needs the
    // separate comparison.
    if (!top || (top != &home && !top->isAncestorOf(&home)))
        co_return;
    auto *dialog = new InstalledReleaseDialog(notes, *unseen);
    const QPointer<InstalledReleaseDialog> shown(dialog);
    // AppState::changed does not by itself mean a new scope, so isCurrent() decides. With the
    // dialog as context, Qt drops the connection when the dialog is destroyed.
    const auto scopeChanged = QObject::connect(state, &AppState::changed, dialog, [notes, shown] {
        if (shown && !notes->isCurrent())
            shown->finish();
    });
    co_await settled(navigator->open(dialog));
    QObject::disconnect(scopeChanged);
}

} // namespace dravik
