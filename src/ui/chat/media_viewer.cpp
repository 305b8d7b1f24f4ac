/*
 * Builds a page whose picture, play button, progress and error box share one place, and rebuild()
 * chooses from the state fields which of them show. load() fetches the original through a
 * MediaOriginal held in m_original, puts its path in m_file and, for an image, goes on to
 * showPicture(). The play button and the menu both lead to openOriginal(). m_loadGeneration is
 * raised by a new load, a stale access, leaving the foreground and being covered by another page,
 * so that a coroutine resuming afterwards can tell that it is too late.
 */
#include "ui/chat/media_viewer.h"

#include "base/async.h"
#include "base/background.h"
#include "base/errors.h"
#include "base/files.h"
#include "core/api/api.h"
#include "core/media/image_codec.h"
#include "core/state/app_state.h"
#include "platform/opener.h"
#include "ui/chat/zoomable_image.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {
namespace {

constexpr int kHeaderHeight = 56;
constexpr int kErrorBoxWidth = 320;
const QString kOpenElsewhereValue = "open";
const QString kRetryText = "重试";
const QString kPlayText = "用系统播放器打开";
const QString kMenuTooltip = "原文件操作";

// A widget drawn in one colour, for the page's black ground and the dark error box.
QWidget *filled(const QColor &colour, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A plain child widget paints no background by itself; without this the palette's colour would
    // not show.
    widget->setAutoFillBackground(true);
    return widget;
}

// The dark box of an error, with rounded corners.
class ErrorBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kNotice);
        painter.drawRoundedRect(rect(), theme::kRadius, theme::kRadius);
    }
};

} // namespace

MediaViewer::MediaViewer(AppState &state, QString conversationId, MediaReference reference, QWidget *parent)
    : Page(QString(), parent)
    , m_state(state)
    , m_reference(std::move(reference))
    , m_access(state, std::move(conversationId))
{
    setObjectName("media-viewer");
    auto *body = filled(theme::kMediaBackdrop, this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    // Everything of the body shares one cell, the later ones drawn above the earlier.
    m_stage = new QWidget(body);
    auto *stage = m_stage;
    stage->setFocusPolicy(Qt::StrongFocus);
    stage->setAccessibleName(m_reference.video() ? kVideoTitle : kImageTitle);
    auto *cell = new QGridLayout(stage);
    cell->setContentsMargins(0, 0, 0, 0);
    m_image = new ZoomableImage(stage);
    m_image->setObjectName("media-viewer-image");
    m_image->setAccessibleName(m_reference.name());
    cell->addWidget(m_image, 0, 0);
    m_undecodableLabel = new Label(kUndecodableText, theme::TextStyle::Body, stage);
    m_undecodableLabel->setObjectName("media-viewer-undecodable");
    m_undecodableLabel->setColor(theme::kOnPrimary);
    cell->addWidget(m_undecodableLabel, 0, 0, Qt::AlignCenter);
    m_playButton = new Button(kPlayText, Button::Kind::Primary, stage);
    m_playButton->setObjectName("media-viewer-play");
    m_playButton->setLeadingIcon(Icon("open-in-new"));
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { openOriginal(); });
    cell->addWidget(m_playButton, 0, 0, Qt::AlignCenter);
    cell->addWidget(makeProgress(), 0, 0, Qt::AlignCenter);
    cell->addWidget(makeErrorBox(), 0, 0, Qt::AlignCenter);
    column->addWidget(stage, 1);
    setBody(body);
    // Not the back button, where Enter would leave; the picture takes the focus once shown, so its keys zoom.
    setInitialFocus(m_stage);

    connect(&m_state, &AppState::changed, this, &MediaViewer::stateChanged);
    connect(m_state.platform().lifecycle.get(), &Lifecycle::changed, this, &MediaViewer::lifecycleChanged);
    // Comes after all the widgets are made, since rebuild() touches the button of the header, the
    // progress and the error box without asking whether they exist.
    rebuild();
    load();
}

MediaViewer::~MediaViewer()
{
    ++m_loadGeneration;
    closeOriginal();
}

QWidget *MediaViewer::makeHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName("media-viewer-header");
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(theme::kGapMedium, 0, theme::kGapMedium, 0);
    row->setSpacing(theme::kGapSmall);
    auto *back = new IconButton(Icon("arrow-left"), "返回", header);
    back->setObjectName("media-viewer-back");
    back->setColor(theme::kOnPrimary);
    connect(back, &QAbstractButton::clicked, this, [this] { finish(); });
    row->addWidget(back);
    auto *title = new Label(m_reference.video() ? kVideoTitle : kImageTitle, theme::TextStyle::Heading, header);
    title->setObjectName("media-viewer-title");
    title->setColor(theme::kOnPrimary);
    row->addSpacing(theme::kGapSmall);
    row->addWidget(title, 1);
    m_menuButton = new IconButton(Icon("dots-vertical"), kMenuTooltip, header);
    m_menuButton->setObjectName("media-viewer-menu");
    m_menuButton->setColor(theme::kOnPrimary);
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] { chooseFromMenu(); });
    row->addWidget(m_menuButton);
    return header;
}

// Made as a child of the page, like the error box; adding it to the stage's grid moves it under
// the stage.
QWidget *MediaViewer::makeProgress()
{
    m_progress = new QWidget(this);
    m_progress->setObjectName("media-viewer-progress");
    auto *column = new QVBoxLayout(m_progress);
    column->setSpacing(theme::kGapMedium);
    m_spinner = new Spinner(Spinner::kDefaultSize, m_progress);
    m_spinner->setColor(theme::kOnPrimary);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto *text = new Label(kLoadingText, theme::TextStyle::Body, m_progress);
    text->setColor(theme::kOnPrimary);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return m_progress;
}

QWidget *MediaViewer::makeErrorBox()
{
    m_errorBox = new ErrorBox(this);
    m_errorBox->setObjectName("media-viewer-error");
    m_errorBox->setFixedWidth(kErrorBoxWidth);
    auto *column = new QVBoxLayout(m_errorBox);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapMedium);
    column->setSpacing(theme::kGap);
    m_errorLabel = new Label(QString(), theme::TextStyle::Body, m_errorBox);
    m_errorLabel->setObjectName("media-viewer-error-text");
    m_errorLabel->setColor(theme::kOnPrimary);
    m_errorLabel->setWrapping(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorLabel);
    m_retryButton = new Button(kRetryText, Button::Kind::Text, m_errorBox);
    m_retryButton->setObjectName("media-viewer-retry");
    // load() clears the old error itself, so the box vanishes as soon as the new attempt starts.
    connect(m_retryButton, &QAbstractButton::clicked, this, [this] { load(); });
    column->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    return m_errorBox;
}

void MediaViewer::rebuild()
{
    // m_file outlives a pause, so the access is asked as well before anything of the file is
    // shown.
    const bool shown = m_file && usable();
    const bool picture = shown && !m_reference.video();
    // An absent m_undecodable equals neither false nor true, so until showPicture() has tried,
    // both the image and the label stay hidden.
    m_image->setVisible(picture && m_undecodable == false);
    m_undecodableLabel->setVisible(picture && m_undecodable == true);
    m_playButton->setVisible(shown && m_reference.video() && !m_loading);
    // Disabled while an opening is under way, so that a second click does not start another.
    m_playButton->setEnabled(usable() && !m_opening);
    m_progress->setVisible(m_loading);
    m_errorBox->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    // With a stale access the error text stands without a button, as another attempt could not
    // succeed.
    m_retryButton->setVisible(usable());
    m_menuButton->setEnabled(usable() && m_file && !m_opening);
}

// The exchange empties m_original before close() runs, so a second call does nothing. close() is
// called outright because a running load() may hold a shared pointer too, and letting go of this
// one would then not end the copy.
void MediaViewer::closeOriginal()
{
    if (const auto original = std::exchange(m_original, nullptr))
        original->close();
}

bool MediaViewer::isTopPage() const
{
    // A page that is on no navigator counts as not on top.
    const Navigator *shownOn = navigator();
    return shownOn && shownOn->topPage() == this;
}

Task<> MediaViewer::load()
{
    const int generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    rebuild();
    closeOriginal();
    // The local pointer keeps the object alive across the wait, even if closeOriginal() or a newer
    // load has meanwhile taken it out of m_original.
    const auto original = std::make_shared<MediaOriginal>(m_access, m_reference);
    m_original = original;
    std::optional<QString> path;
    try {
        path = co_await MediaOriginal::load(original);
    } catch (const std::exception &) {
        // Told below; the load removed its folder.
    }
    if (!path) {
        // A failure that comes too late changes nothing: the loading flag and the error by then
        // belong to whatever raised the generation.
        if (usable() && generation == m_loadGeneration) {
            m_loading = false;
            m_error = kLoadFailedText;
            rebuild();
        }
        co_return;
    }
    if (!usable() || generation != m_loadGeneration) {
        // Closed through the local pointer, not closeOriginal(), because m_original may already
        // hold the copy of a newer load.
        original->close();
        co_return;
    }
    m_file = path;
    m_loading = false;
    // Back to absent, so that the verdict on an earlier copy is not shown for this one.
    m_undecodable.reset();
    rebuild();
    if (!m_reference.video())
        showPicture(*path);
}

Task<> MediaViewer::showPicture(QString path)
{
    std::optional<DecodedImage> decoded;
    try {
        // Reading happens in the background, as an original can be large; the lambda takes its own
        // copy of the path.
        QByteArray bytes = co_await runInBackground([path] { return readFile(path); });
        decoded = co_await decodeImageWithEngine(std::move(bytes), kMaxDecodedSide);
    } catch (const std::exception &) {
        // Unreadable counts as undecodable: the menu still offers the copy to other applications.
    }
    // Leaving the foreground meanwhile raises the generation but keeps the copy, which is still to be shown.
    if (m_file != path)
        co_return;
    // Reached only while m_file is still this path; stateChanged() empties m_file, so a picture
    // decoded after the access went stale is dropped above.
    m_undecodable = !decoded;
    if (decoded)
        m_image->setImage(imageOf(*decoded));
    rebuild();
    // After rebuild(), since a hidden widget cannot take the focus right away. The focus moves on
    // only from the stage, so a user who has gone to a header button keeps it there.
    if (decoded && m_stage->hasFocus())
        m_image->setFocus();
}

Task<> MediaViewer::openOriginal()
{
    if (!usable() || !m_foreground || !m_file || m_opening)
        co_return;
    // Read but not raised: opening does not disturb a load, yet a new load, a pause or a covering
    // page cancels the opening.
    const int generation = m_loadGeneration;
    m_opening = true;
    rebuild();
    try {
        // Only asked so that a file the user can no longer reach is not opened.
        co_await m_access.api()->get(ApiPath("files") / m_reference.id() / "versions");
        // The conditions from the start are asked again because they may have changed during the
        // request. The page must also be on top, so that no other application opens over a
        // different page.
        if (usable() && m_foreground && generation == m_loadGeneration && isTopPage() && m_file) {
            // settled() hands the failure over as a value, which keeps a refusal by the system,
            // told with its reason, apart from a failed request, which lands in the catch below.
            const std::exception_ptr refused = co_await settled(m_state.platform().opener->openFile(*m_file));
            if (refused && m_access.current())
                showError(*this, kNoApplicationText + errorText(refused));
        }
    } catch (const std::exception &) {
        // With a stale access no dialog appears; stateChanged() tells of that on the page itself.
        if (m_access.current())
            showError(*this, kOpenFailedText);
    }
    // A cancelled or failed opening comes here too; otherwise the play and menu buttons would stay
    // disabled.
    m_opening = false;
    rebuild();
}

Task<> MediaViewer::chooseFromMenu()
{
    const auto chosen = co_await openMenuBelow(
        *m_menuButton, {{.value = kOpenElsewhereValue, .text = kOpenElsewhereText, .icon = Icon("open-in-new")}});
    // openOriginal() checks the access and the file again, as both may have changed while the menu
    // was open.
    if (chosen == kOpenElsewhereValue)
        co_await openOriginal();
}

void MediaViewer::stateChanged()
{
    // The signal also comes for changes that leave the access valid, and those need nothing here.
    if (m_access.current())
        return;
    ++m_loadGeneration;
    closeOriginal();
    // Emptied so that rebuild() hides picture and play button and a running showPicture() gives
    // up.
    m_file.reset();
    m_loading = false;
    m_error = MediaAccess::kUnavailableText;
    rebuild();
}

void MediaViewer::lifecycleChanged(Lifecycle::State state)
{
    // Coming back does not load by itself: the page keeps the paused text and its retry button.
    // Any state other than Resumed counts as a pause.
    if (state == Lifecycle::State::Resumed) {
        m_foreground = true;
        return;
    }
    m_foreground = false;
    ++m_loadGeneration;
    m_loading = false;
    // A copy that is already there stays and goes on being shown, so only an interrupted load is
    // told.
    if (!m_file)
        m_error = kPausedText;
    rebuild();
}

void MediaViewer::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    Navigator *shownOn = navigator();
    // A page can be shown many times; the remembered navigator prevents a second connection to it.
    // As a QPointer it turns null when that navigator is destroyed.
    if (!shownOn || m_navigatorWatched == shownOn)
        return;
    m_navigatorWatched = shownOn;
    connect(shownOn, &Navigator::changed, this, &MediaViewer::navigatorChanged);
}

void MediaViewer::navigatorChanged()
{
    if (!isTopPage() && !isFinished())
        dropIfStillCovered();
}

Task<> MediaViewer::dropIfStillCovered()
{
    // Put off by one turn, so that a page that is covered only in passing, or is just finishing,
    // keeps its load.
    co_await nextTurn();
    if (isTopPage() || isFinished())
        co_return;
    // This also cancels an openOriginal() still waiting for its request, while m_file stays for
    // when the page is on top again.
    ++m_loadGeneration;
    // A load dropped this way is told as paused, so that the page shows a way back when it is seen again.
    if (std::exchange(m_loading, false) && !m_file)
        m_error = kPausedText;
    rebuild();
}

} // namespace dravik
