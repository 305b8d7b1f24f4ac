// The device-history dialog over two real devices of one user, linked through the stand-in's relay.
#include "../../core/history/history_fixture.h"

#include "core/history/device_history.h"
#include "support/navigator_window.h"
#include "support/paths.h"
#include "ui/files/device_history_dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

namespace dravik::test {
namespace {

// Holds the window with the dialog and the links of the devices that take part. A test adds
// devices, fills their stores, connects them and opens the dialog over one link; the other link
// plays the remote side.
class DeviceHistoryDialogTest : public HistoryFixture {
protected:
    static void SetUpTestSuite()
    {
        // std::exchange returns the old value, so the theme is applied on the first call in the
        // process and skipped if the suite is set up again, as with repeated runs.
        static bool themed = false;
        if (!std::exchange(themed, true))
            theme::apply(*qApp);
    }

    ~DeviceHistoryDialogTest() override
    {
        // The window goes first, so that the dialog is gone and its remaining work has settled
        // before the links it uses are stopped.
        m_window.reset();
        settle();
        for (auto &link : m_links)
            link->stop();
    }

    // Returns once the link has started. The fixture keeps a reference too, so a caller may drop
    // the result, as the first test does with the phone's link, and the device still stays
    // connected.
    std::shared_ptr<DeviceHistory> connect(Device &device)
    {
        auto link = std::make_shared<DeviceHistory>(device.api, device.store, device.files, systemWebSocket,
                                                    [](const QString &) {});
        wait(link->start());
        m_links.push_back(link);
        return link;
    }

    // Saves messages with the sequence numbers 1 to count, both included, and returns when the
    // store has them.
    void store(Device &device, int count)
    {
        QList<MessageRecord> messages;
        for (int seq = 1; seq <= count; ++seq)
            messages.append(MessageRecord(message(seq)));
        wait(device.store->saveMessages(messages));
    }

    DeviceHistoryDialog &open(std::shared_ptr<DeviceHistory> link)
    {
        m_window = std::make_unique<QWidget>();
        m_navigator = fillWithNavigator(*m_window);
        m_window->resize(800, 600);
        // The dialog is opened from a page, so the navigator needs one at the bottom first.
        m_navigator->open(new Page);
        m_window->show();
        // The task that shows the dialog is kept in the fixture, because it outlasts this call.
        m_closed = showDeviceHistory(*m_navigator->top(), std::move(link), "c1");
        settle();
        auto *dialog = qobject_cast<DeviceHistoryDialog *>(m_navigator->top());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // Gives an empty string for a label that is missing or hidden, so a non-empty result also
    // proves that the text is visible.
    static QString labelText(const QWidget &dialog, const char *name)
    {
        const auto *label = dialog.findChild<Label *>(name);
        return label && label->isVisible() ? label->text() : QString();
    }

    static void tapFirstDevice(DeviceHistoryDialog &dialog)
    {
        auto *list = dialog.findChild<TileList *>("historyDevices");
        ASSERT_TRUE(list->isVisible());
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(0, 0)).center());
    }

    // For looking at: the window at 100 and 200 percent in the build folder's "gallery/files".
    void save(const QString &name)
    {
        settle();
        QDir().mkpath(buildPath("gallery/files"));
        for (const qreal scale : {1.0, 2.0}) {
            // At scale 2 the 800 by 600 window gets a pixmap of 1600 by 1200; the device pixel
            // ratio set next keeps the painting in window coordinates, only finer.
            QPixmap pixmap((QSizeF(m_window->size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            m_window->render(&pixmap);
            pixmap.save(buildPath("gallery/files/" + name + "@" + QString::number(scale) + "x.png"));
        }
    }

    // Every link made by connect(), kept alive for the whole test and stopped by the destructor.
    std::vector<std::shared_ptr<DeviceHistory>> m_links;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    std::optional<Task<>> m_closed;
};

TEST_F(DeviceHistoryDialogTest, PullsTheConversationFromATappedDeviceAndCannotBeLeftMeanwhile)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    store(phone, 120);
    connect(phone);
    auto &dialog = open(connect(desktop));
    // The devices are asked for over the relay, so the list appears some time after the dialog.
    waitUntil([&dialog] { return dialog.findChild<TileList *>("historyDevices")->isVisible(); });
    EXPECT_EQ(dialog.findChild<TileList *>("historyDevices")->model()->index(0, 0).data().toString(), "其他设备");

    save("device-history");
    tapFirstDevice(dialog);
    // No wait stands between the tap and these checks: the pull must count as running, and closing
    // must be barred, as soon as the click is handled.
    EXPECT_TRUE(dialog.isSyncing());
    EXPECT_FALSE(dialog.isClosable());
    EXPECT_EQ(labelText(dialog, "historyCount"), "已核对 0 条消息…");
    waitUntil([&dialog] { return !dialog.isSyncing(); });

    EXPECT_EQ(labelText(dialog, "historyResult"), "同步完成，已核对 120 条消息");
    save("device-history-done");
    EXPECT_TRUE(dialog.isClosable());
    EXPECT_TRUE(dialog.findChild<TileList *>("historyDevices")->isVisible());
    // Reads the desktop's own store, since the count in the dialog says how many messages were
    // compared, not that they were saved.
    EXPECT_EQ(wait(desktop.store->messages("c1")).size(), 120);
}

TEST_F(DeviceHistoryDialogTest, SaysWhenNoOtherDeviceIsOnlineAndWhenAPullBreaksOff)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    auto &dialog = open(connect(desktop));
    waitUntil([&dialog] { return !labelText(dialog, "historyPeersNote").isEmpty(); });
    EXPECT_EQ(labelText(dialog, "historyPeersNote"), "还没有其他在线设备");

    auto phoneLink = connect(phone);
    // The phone connected after the dialog had opened, so the dialog is made to ask again.
    wait(dialog.refreshPeers());
    ASSERT_TRUE(dialog.findChild<TileList *>("historyDevices")->isVisible());
    // Stopped only after it was listed, and the list is not refreshed, so the tap meets a device
    // that no longer answers.
    phoneLink->stop();
    settle();
    tapFirstDevice(dialog);
    waitUntil([&dialog] { return !dialog.isSyncing(); });
    // Compares just the beginning, so that text after it does not matter here; the whole label is
    // printed on failure.
    EXPECT_TRUE(labelText(dialog, "historyResult").startsWith("同步中断，已保存的消息会保留。"))
        << labelText(dialog, "historyResult").toStdString();
}

} // namespace
} // namespace dravik::test
