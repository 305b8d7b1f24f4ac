// What closing the main window does, decided by the application once the host asks: hide it in the tray or quit.
// The first close asks the user, and the choice is kept in a small file for later closes.
#pragma once

#include "base/task.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace dravik {

class Channels;

enum class WindowCloseChoice { Tray, Quit };

inline const QString kWindowChannel = "com.quenlow.dravik/window";
inline const QString kWindowClosePreferenceFile = "window-close-preference";

namespace window_close_text {
inline const QString kTitle = "关闭窗口时";
inline const QString kCancel = "取消";
inline const QString kQuit = "直接退出";
inline const QString kTray = "最小化到托盘";
inline const QString kErrorTitle = "操作未完成";
inline const QString kErrorButton = "知道了";
inline const QString kTrayUnavailable = "无法显示系统托盘图标，窗口将保持打开。";
inline const QString kCloseFailed = "无法完成关闭操作，请重试。";
inline const QString kSaveFailed = "无法保存关闭窗口设置，请重试。";

// The choice dialog's text for the present setting.
QString prompt(std::optional<WindowCloseChoice> current);
} // namespace window_close_text

// The dialogs the controller shows. The UI provides them; without a screen to show them on, the choice dialog gives
// no choice and the error dialog shows nothing.
class WindowCloseDialogs {
public:
    virtual ~WindowCloseDialogs() = default;

    // The choice dialog, titled and worded by window_close_text. Null when the user cancels or dismisses it.
    virtual Task<std::optional<WindowCloseChoice>> askChoice(std::optional<WindowCloseChoice> current) = 0;
    virtual Task<> showError(QString message) = 0;
};

// Where the choice is kept. Both fail with a FileError.
class WindowClosePreference {
public:
    virtual ~WindowClosePreference() = default;

    // Null when no choice was made, or the stored one is not known.
    virtual std::optional<WindowCloseChoice> read() = 0;
    virtual void write(WindowCloseChoice choice) = 0;
};

// The file in the application-support folder, holding "tray" or "quit".
std::shared_ptr<WindowClosePreference> windowClosePreferenceFile(QString applicationSupportFolder);

class WindowCloseController : public QObject {
public:
    WindowCloseController(std::shared_ptr<Channels> channels, std::shared_ptr<WindowCloseDialogs> dialogs,
                          std::shared_ptr<WindowClosePreference> preference);
    ~WindowCloseController() override;

    // Answers the host's close requests from now on, and tells it so.
    Task<> start();
    // Carries out the remembered choice, asking first when there is none.
    Task<> requestClose();
    // Asks again and keeps the new choice, closing nothing.
    Task<> changePreference();
    void dispose();

private:
    Task<> carryOutClose();
    Task<> askAndKeep();

    std::shared_ptr<Channels> m_channels;
    std::shared_ptr<WindowCloseDialogs> m_dialogs;
    std::shared_ptr<WindowClosePreference> m_preference;
    // Close requests and preference changes run one at a time; one that comes meanwhile is dropped.
    bool m_busy = false;
};

} // namespace dravik
