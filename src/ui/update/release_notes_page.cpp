/*
 * Shows the installed version and one card for each release in a shared ReleaseNotes. The
 * constructor builds the fixed widgets once; after that changed() sets what is visible, run by
 * signals from the notes and from AppState. Loading is started by the constructor, the reload and
 * retry buttons and the pull gesture, and its outcome comes back through those signals.
 * updateCards() replaces the cards only when the list of releases differs.
 */
#include "ui/update/release_notes_page.h"

#include "core/shell/installed_version.h"
#include "core/state/app_state.h"
#include "ui/kit/button.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/profile/page_column.h"
#include "ui/update/client_update_check.h"
#include "ui/update/release_details.h"

#include <QHBoxLayout>

namespace dravik {
namespace {

constexpr int kContentWidth = 640;

Label *wrapped(const QString &text, theme::TextStyle style, const QColor &color = theme::kText)
{
    auto *label = new Label(text, style);
    label->setColor(color);
    label->setWrapping(true);
    return label;
}

// The line under the title joins version, mark and day: with 1.4.0 installed, its card reads
// "1.4.0 · 当前版本 · " and then the day, while the card of 1.3.0 goes straight from version to day.
QWidget *releaseCard(const ReleaseNote &note)
{
    auto *card = new Card;
    card->setObjectName("release-" + note.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    column->setSpacing(theme::kGap);
    auto *title = wrapped(note.title, theme::TextStyle::Title);
    title->setObjectName("release-title");
    column->addWidget(title);
    QString facts = note.version;
    if (note.version == kInstalledVersion)
        facts += " · 当前版本";
    // The day is the user's local one: a release published at 20:00 UTC carries the next day's
    // date at UTC+8, where it is 04:00.
    facts += " · " + note.publishedAt.toLocalTime().toString("yyyy-MM-dd");
    auto *meta = wrapped(facts, theme::TextStyle::Caption, theme::kSecondaryText);
    meta->setObjectName("release-meta");
    column->addWidget(meta);
    column->addWidget(releaseDetails(note));
    return card;
}

} // namespace

// The page keeps the ReleaseNotes it was opened with and never swaps it for another. Once those
// notes stop being current, the page can only say so, and the user has to open it again.
ReleaseNotesPage::ReleaseNotesPage(AppState &state, QWidget *parent)
    : Page("更新日志", parent)
    , m_state(state)
    , m_notes(state.ensureReleaseNotes())
    , m_check(new IconButton(Icon("update"), "检查并安装更新"))
    , m_reload(new IconButton(Icon("refresh"), "刷新更新日志"))
    , m_stale(new QWidget)
    , m_list(nullptr)
    , m_progress(new ProgressBar)
    , m_errorRow(new QWidget)
    , m_error(wrapped({}, theme::TextStyle::Body, theme::kError))
    , m_empty(wrapped("本平台暂未发布对应版本的更新日志", theme::TextStyle::Body, theme::kSecondaryText))
    , m_cards(new QVBoxLayout)
{
    setObjectName("release-notes-page");
    m_check->setObjectName("release-notes-check");
    m_reload->setObjectName("release-notes-reload");
    m_progress->setObjectName("release-notes-progress");
    m_error->setObjectName("release-notes-error");
    m_empty->setObjectName("release-notes-empty");
    m_progress->setIndeterminate(true);
    addAction(m_check);
    addAction(m_reload);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, theme::kGapLarge, 0, theme::kGapHuge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(new Label("当前已安装版本", theme::TextStyle::Body));
    auto *installed = new Label(kInstalledVersion, theme::TextStyle::Display);
    installed->setObjectName("release-notes-installed");
    column->addWidget(installed);
    column->addWidget(m_progress);
    // Error text and retry button share one row widget, so changed() shows or hides them together.
    auto *errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->addWidget(m_error, 1);
    auto *retry = new Button("重试", Button::Kind::Secondary);
    retry->setObjectName("release-notes-retry");
    retry->setDense(true);
    errorRow->addWidget(retry);
    column->addWidget(m_errorRow);
    column->addWidget(m_empty);
    m_cards->setSpacing(theme::kGapMedium);
    column->addLayout(m_cards);
    column->addStretch();
    m_list = centredColumn(content, kContentWidth);
    m_list->setObjectName("release-notes-list");
    // centredColumn() has to return a scroll area here, as the cast is dereferenced. The callback
    // holds the notes themselves, not the page.
    new PullToRefresh(*qobject_cast<QAbstractScrollArea *>(m_list), [notes = m_notes] { return notes->load(); });

    auto *staleColumn = new QVBoxLayout(m_stale);
    auto *staleText = new Label("登录或组织已变更，请返回后重新打开", theme::TextStyle::Body, m_stale);
    staleText->setObjectName("release-notes-stale");
    staleText->setColor(theme::kSecondaryText);
    staleColumn->addWidget(staleText, 0, Qt::AlignCenter);

    // List and stale text share this layout. changed() shows exactly one of them, and the hidden
    // one takes no room.
    auto *body = new QWidget;
    auto *layers = new QVBoxLayout(body);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(m_list);
    layers->addWidget(m_stale);
    setBody(body);

    // The page itself is the context of the check, so leaving the page ends the check at its next
    // step.
    connect(m_check, &QAbstractButton::clicked, this, [this] { maybePromptClientUpdate(m_state, this, true); });
    connect(m_reload, &QAbstractButton::clicked, this, [this] { m_notes->load(); });
    connect(retry, &QAbstractButton::clicked, this, [this] { m_notes->load(); });
    connect(m_notes.get(), &ReleaseNotes::changed, this, &ReleaseNotesPage::changed);
    connect(&m_state, &AppState::changed, this, &ReleaseNotesPage::changed);
    // The signals are connected before this point, so nothing the load reports is missed. This
    // first pass sets the visibility of the widgets before loading starts.
    changed();
    m_notes->load();
}

void ReleaseNotesPage::changed()
{
    const bool current = m_notes->isCurrent();
    m_check->setEnabled(current);
    m_reload->setEnabled(current && !m_notes->isLoading());
    m_list->setVisible(current);
    m_stale->setVisible(!current);
    // Stale notes go no further: the list is hidden, so its labels and cards may keep their old
    // content.
    if (!current)
        return;
    m_progress->setVisible(m_notes->isLoading());
    m_errorRow->setVisible(m_notes->error().has_value());
    m_error->setText(m_notes->error().value_or(QString()));
    // Each of the three conditions is needed. During a first load the list is empty as well, and
    // after a failed one the error row speaks instead.
    m_empty->setVisible(!m_notes->isLoading() && !m_notes->error() && m_notes->releases().isEmpty());
    updateCards();
}

void ReleaseNotesPage::updateCards()
{
    if (m_notes->releases() == m_shown)
        return;
    m_shown = m_notes->releases();
    // takeAt(0) moves the remaining items up and gives null once the layout is empty, which ends
    // the loop. A layout item does not own its widget, so both have to be deleted.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // as_const keeps the range loop from detaching the list, which would copy its notes.
    for (const ReleaseNote &note : std::as_const(m_shown))
        m_cards->addWidget(releaseCard(note));
}

} // namespace dravik
