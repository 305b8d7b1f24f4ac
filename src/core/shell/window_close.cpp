/*
 * Decides whether closing the window quits the client or hides it in the tray. The host's
 * "requestClose" comes in over the window channel; the controller reads the stored choice, asks
 * the user when there is none, and sends "quit" or "hideToTray" back. Closing and changing the
 * preference share m_busy, so a request that arrives while either runs is dropped.
 */
#include "core/shell/window_close.h"

#include "base/async.h"
#include "base/files.h"
#include "platform/channel.h"

#include <QFileInfo>

namespace dravik {
namespace {

// read() looks for these same words, so both must change together; files written with an older
// word would then count as no choice.
QString nameOf(WindowCloseChoice choice)
{
    return choice == WindowCloseChoice::Tray ? "tray" : "quit";
}

class PreferenceFile : public WindowClosePreference {
public:
    explicit PreferenceFile(QString folder)
        : m_folder(std::move(folder))
    {
    }

    std::optional<WindowCloseChoice> read() override
    {
        if (!QFileInfo::exists(path()))
            return std::nullopt;
        const auto text = QString::fromUtf8(readFile(path())).trimmed();
        if (text == "tray")
            return WindowCloseChoice::Tray;
        if (text == "quit")
            return WindowCloseChoice::Quit;
        // Any other content, an empty file included, counts as no choice, so the next close asks
        // again.
        return std::nullopt;
    }

    void write(WindowCloseChoice choice) override
    {
        makeFolder(m_folder);
        writeFile(path(), nameOf(choice).toUtf8());
    }

private:
    QString path() const { return m_folder + '/' + kWindowClosePreferenceFile; }

    QString m_folder;
};

} // namespace

QString window_close_text::prompt(std::optional<WindowCloseChoice> current)
{
    if (!current)
        return "选择关闭窗口后的操作。此选择会记住，可在“我”中更改。";
    if (*current == WindowCloseChoice::Tray)
        return "当前设置：最小化到托盘。请选择新的操作。";
    return "当前设置：直接退出。请选择新的操作。";
}

std::shared_ptr<WindowClosePreference> windowClosePreferenceFile(QString applicationSupportFolder)
{
    return std::make_shared<PreferenceFile>(std::move(applicationSupportFolder));
}

WindowCloseController::WindowCloseController(std::shared_ptr<Channels> channels,
                                             std::shared_ptr<WindowCloseDialogs> dialogs,
                                             std::shared_ptr<WindowClosePreference> preference)
    : m_channels(std::move(channels))
    , m_dialogs(std::move(dialogs))
    , m_preference(std::move(preference))
{
}

WindowCloseController::~WindowCloseController()
{
    dispose();
}

Task<> WindowCloseController::start()
{
    // Set before "ready" is sent, so that a close request the host makes in response finds its
    // handler.
    m_channels->setHandler(kWindowChannel, [this](QString method, QJsonValue) {
        // The host awaits no answer, so the close runs on by itself.
        if (method == "requestClose")
            requestClose();
        return ready(QJsonValue());
    });
    co_await m_channels->invoke(kWindowChannel, "ready");
}

Task<> WindowCloseController::requestClose()
{
    if (m_busy)
        co_return;
    m_busy = true;
    // The guard lasts until the coroutine ends, so m_busy also covers the error dialog below.
    const auto idle = finally(this, [this] { m_busy = false; });
    // settled() hands the failure back as a value, because C++ allows no co_await inside a catch
    // block.
    if (co_await settled(carryOutClose()))
        co_await m_dialogs->showError(window_close_text::kCloseFailed);
}

Task<> WindowCloseController::carryOutClose()
{
    auto choice = m_preference->read();
    if (!choice) {
        choice = co_await m_dialogs->askChoice(std::nullopt);
        // A dismissed question leaves the window as it is and stores nothing.
        if (!choice)
            co_return;
        // Stored before it is acted on, since nothing may run after "quit". If the write throws,
        // the window is neither closed nor hidden and requestClose() shows the error.
        m_preference->write(*choice);
    }
    if (*choice == WindowCloseChoice::Quit) {
        co_await m_channels->invoke(kWindowChannel, "quit");
        co_return;
    }
    const auto hidden = co_await m_channels->invoke(kWindowChannel, "hideToTray");
    // Any reply but true, null included, counts as not hidden; the stored choice stays "tray" all
    // the same.
    if (hidden != QJsonValue(true))
        co_await m_dialogs->showError(window_close_text::kTrayUnavailable);
}

Task<> WindowCloseController::changePreference()
{
    if (m_busy)
        co_return;
    m_busy = true;
    const auto idle = finally(this, [this] { m_busy = false; });
    if (co_await settled(askAndKeep()))
        co_await m_dialogs->showError(window_close_text::kSaveFailed);
}

Task<> WindowCloseController::askAndKeep()
{
    // The dialog gets the stored choice so it can show the current setting; a dismissed dialog
    // leaves the file untouched.
    const auto choice = co_await m_dialogs->askChoice(m_preference->read());
    if (choice)
        m_preference->write(*choice);
}

void WindowCloseController::dispose()
{
    // The handler holds a bare pointer to this controller, so it must be taken out before the
    // controller goes. A second call, as from the destructor, only clears it again.
    m_channels->setHandler(kWindowChannel, {});
}

} // namespace dravik
