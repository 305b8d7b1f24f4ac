// A signed-in member's files page in a shown window, against the stand-in service over real TLS, with the real store.
// Helpers click through the page, its menus and the navigator's dialogs as a user would.
#pragma once

#include "core/api/api.h"
#include "core/state/app_state.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/test_state.h"
#include "support/wait.h"
#include "ui/files/files_page.h"
#include "ui/kit/navigator.h"

#include <gtest/gtest.h>

#include <memory>

namespace dravik::test {

struct FilesSetup {
    // The organization offers device history, so the session keeps a media archive.
    bool deviceHistory = false;
};

class FilesFixture : public testing::Test {
protected:
    explicit FilesFixture(FilesSetup setup = {});
    ~FilesFixture() override;

    static void SetUpTestSuite();

    // The organization's root, embedded as the first page.
    void openPage(FilesPage::Options options = {
                      .conversationId = {}, .parentId = {}, .title = "组织文件", .embedded = true});

    // The page on top of the navigator.
    FilesPage &shownPage() const;
    // Titles and second lines of the shown page's rows.
    QStringList rowTitles() const;
    QStringList rowDetails() const;
    void clickRow(const QString &title, Qt::MouseButton button = Qt::LeftButton);
    void clickRowMenu(const QString &title);
    // The entries of the menu on top.
    QStringList menuTexts() const;
    void chooseMenu(const QString &text);
    void clickButton(const QString &label);
    static void clickWidgetAt(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // Empties the focused field by keyboard.
    static void clearField();
    void clickNamed(const QString &objectName);
    void type(const QString &text);
    // The JSON bodies of the requests with this method whose path ends so.
    QList<QJsonObject> bodies(const QByteArray &method, const QString &pathEnd);
    qsizetype requestCount(const QByteArray &method, const QString &pathEnd);
    QString noticeText() const;
    QString writeLocalFile(const QString &name, const QByteArray &bytes);

    standin::FileTree &tree() { return m_service.fileTree(); }
    AppState &state() { return *m_state; }
    Navigator &navigator() { return *m_navigator; }

    ManualClock m_clock;
    TestPlatform m_platform;
    standin::StandInService m_service;
    QString m_organizationId;
    QString m_aliceId;
    QString m_groupId;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QPointer<FilesPage> m_page;

private:
    TestState m_state;
};

} // namespace dravik::test
