#include "files_fixture.h"

#include "core/store/local_store.h"
#include "support/navigator_window.h"
#include "ui/kit/button.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QTest>

namespace dravik::test {
namespace {

constexpr auto kPassword = "correct horse battery";
constexpr QSize kWindowSize{900, 700};

// A null widget fails the test and returns from this helper alone; the caller's next lines still
// run.
void clickWidget(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
    settle();
}

TileList &listOf(const FilesPage &page)
{
    auto *list = page.findChild<TileList *>("filesList");
    EXPECT_NE(list, nullptr);
    return *list;
}

// Takes the first row with exactly this title, so of two entries with the same name the upper one
// is meant. Without a match it records a failure and returns an invalid index.
QModelIndex rowNamed(const TileList &list, const QString &title)
{
    const auto *model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(TileRole::Title).toString() == title)
            return model->index(row, 0);
    }
    ADD_FAILURE() << "no row " << title.toStdString();
    return {};
}

} // namespace

FilesFixture::FilesFixture(FilesSetup setup)
{
    // OpenSSL reads its certificate authorities from this file, so it has to be set before the
    // login below makes its first TLS connection.
    qputenv("SSL_CERT_FILE", m_service.server().caFile().toUtf8());
    auto &directory = m_service.domain().directory();
    m_organizationId = directory.addOrganization("维岚科技", "weilan");
    m_aliceId = directory.addMember({.organizationId = m_organizationId,
                                     .username = "alice",
                                     .password = kPassword,
                                     .displayName = "林晓",
                                     .role = "admin"});
    // Set before the login, so that the session finds the policy when it starts.
    if (setup.deviceHistory)
        directory.setHistoryPolicy(m_organizationId, 1);
    const auto bobId = directory.addMember(
        {.organizationId = m_organizationId, .username = "bob", .password = kPassword, .displayName = "周明"});
    // Alice, who is signed in, belongs to this group, so its files are open to her in the tests.
    m_groupId = m_service.domain().conversations().addGroup(m_aliceId, "项目例会", {m_aliceId, bobId});

    m_state.start(m_platform.platform());
    wait(m_state->login(m_service.address(), "weilan", "alice", kPassword));
    // Both are waited for, because the login returning does not mean that they exist already.
    if (setup.deviceHistory)
        waitUntil([this] { return m_state->historyFiles() && m_state->deviceHistory(); });
}

FilesFixture::~FilesFixture()
{
    // The pages refer to the session's state, so the window is destroyed and its pending work
    // settled before the state ends. The environment variable is dropped last, when no connection
    // needs it.
    m_window.reset();
    settle();
    m_state.end();
    qunsetenv("SSL_CERT_FILE");
}

void FilesFixture::SetUpTestSuite()
{
    // Survives from one suite setup to the next, so the application is themed once per process.
    static bool themed = false;
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
}

void FilesFixture::openPage(FilesPage::Options options)
{
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(kWindowSize);
    // The page works on the fixture's state by reference, and from here on the navigator shows it.
    m_page = new FilesPage(*m_state, std::move(options));
    m_navigator->open(m_page);
    m_window->show();
    m_window->activateWindow();
    // Typing goes to the focused widget, and Qt reports one only while a window of the application
    // is active.
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    // Ends when the first listing has been answered, so a test starts with the rows in place and
    // one listing in the log.
    waitUntil([this] { return !m_page->isBusy(); });
    settle();
}

FilesPage &FilesFixture::shownPage() const
{
    // Asks for the top page, not the topmost item, so it still finds the files page when a menu or
    // dialog lies over it.
    auto *page = qobject_cast<FilesPage *>(m_navigator->topPage());
    EXPECT_NE(page, nullptr);
    return *page;
}

QStringList FilesFixture::rowTitles() const
{
    QStringList titles;
    const auto *model = listOf(shownPage()).model();
    for (int row = 0; row < model->rowCount(); ++row)
        titles.append(model->index(row, 0).data(TileRole::Title).toString());
    return titles;
}

// Goes through the rows in the same order as rowTitles(), so equal positions in the two lists
// belong to one entry.
QStringList FilesFixture::rowDetails() const
{
    QStringList details;
    const auto *model = listOf(shownPage()).model();
    for (int row = 0; row < model->rowCount(); ++row)
        details.append(model->index(row, 0).data(TileRole::Subtitle).toString());
    return details;
}

void FilesFixture::clickRow(const QString &title, Qt::MouseButton button)
{
    auto &list = listOf(shownPage());
    const auto index = rowNamed(list, title);
    const QPoint at = list.visualRect(index).center();
    // QTest::mouseClick sends a press and a release but no context menu event, so for a right
    // click that event is sent by hand, with the position both in the viewport and on the screen.
    if (button == Qt::RightButton) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        settle();
        return;
    }
    clickWidget(list.viewport(), at, button);
}

// Clicks the area at the row's end that opens its menu, which offers other entries than a right
// click on the row.
void FilesFixture::clickRowMenu(const QString &title)
{
    auto &list = listOf(shownPage());
    const auto index = rowNamed(list, title);
    clickWidget(list.viewport(), list.trailingActionRect(index).center());
}

// Gives an empty list when the topmost item is not a menu.
QStringList FilesFixture::menuTexts() const
{
    QStringList texts;
    if (auto *menu = qobject_cast<Menu *>(m_navigator->top())) {
        for (const auto &item : menu->items())
            texts.append(item.text);
    }
    return texts;
}

void FilesFixture::chooseMenu(const QString &text)
{
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    // indexOf gives -1 for a text that is not offered, which the check below turns into a failure
    // that names it.
    const auto index = menuTexts().indexOf(text);
    ASSERT_GE(index, 0) << text.toStdString();
    clickWidget(menu, menu->itemRect(int(index)).center());
}

void FilesFixture::clickButton(const QString &label)
{
    // Searches only the topmost item, so a button with the same label on the page underneath is
    // not hit. Hidden ones are passed over.
    for (auto *button : m_navigator->top()->findChildren<Button *>()) {
        if (button->label() == label && button->isVisible()) {
            clickWidget(button, button->rect().center());
            // The click may have closed the dialog and deleted the remaining buttons, so the loop
            // must not go on.
            return;
        }
    }
    FAIL() << "no button " << label.toStdString();
}

void FilesFixture::clickWidgetAt(QWidget *widget, std::optional<QPoint> at)
{
    ASSERT_NE(widget, nullptr);
    clickWidget(widget, at.value_or(widget->rect().center()));
}

void FilesFixture::clearField()
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // Selecting everything first lets a single Backspace empty the field, however long its text
    // is.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    settle();
}

void FilesFixture::clickNamed(const QString &objectName)
{
    auto *widget = m_navigator->top()->findChild<QWidget *>(objectName);
    ASSERT_NE(widget, nullptr) << objectName.toStdString();
    clickWidget(widget, widget->rect().center());
}

// Commits the text in one piece as an input method does, so Chinese names arrive whole and need no
// matching keys. It is inserted at the cursor; clearField() has to come first if it should replace
// what is there.
void FilesFixture::type(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
    settle();
}

// Covers the log since it was last cleared, in order of arrival, and so includes the listing made
// by openPage(). The ending is compared as it stands: "/files" matches "/v1/files" but not
// "/v1/files/folders".
QList<QJsonObject> FilesFixture::bodies(const QByteArray &method, const QString &pathEnd)
{
    QList<QJsonObject> found;
    for (const auto &request : m_service.server().log()) {
        if (request.method == method && QString::fromUtf8(request.rawPath).endsWith(pathEnd))
            found.append(request.json().value_or(QJsonObject()));
    }
    return found;
}

qsizetype FilesFixture::requestCount(const QByteArray &method, const QString &pathEnd)
{
    return bodies(method, pathEnd).size();
}

QString FilesFixture::noticeText() const
{
    return m_navigator->notices().isShowing() ? m_navigator->notices().text() : QString();
}

// Creates the file in the test platform's root. The data is flushed when the QFile is destroyed on
// return, so the caller can read or upload it at once.
QString FilesFixture::writeLocalFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_platform.root.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace dravik::test
