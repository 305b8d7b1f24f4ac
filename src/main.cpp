// The application's entry: it is handed the engine's link, builds the platform on it and returns the root screen.
// For now the root screen is a plain page that answers the host's close requests.

#include "core/shell/window_close.h"
#include "engine/application/engine_channels.h"
#include "engine/application_link.h"
#include "platform/lifecycle.h"
#include "platform/platform.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravik {
namespace {

// The close dialogs without the kit, shown over the root screen.
class RootDialogs : public WindowCloseDialogs {
public:
    explicit RootDialogs(QWidget *root)
        : m_root(root)
    {
    }

    Task<std::optional<WindowCloseChoice>> askChoice(std::optional<WindowCloseChoice> current) override
    {
        const Completer<std::optional<WindowCloseChoice>> chosen;
        if (!m_root) {
            chosen.complete(std::nullopt);
            return chosen.task();
        }
        namespace text = window_close_text;
        auto *box = messageBox(text::kTitle, text::prompt(current));
        // One role for all, so that they stay in this order.
        box->setEscapeButton(box->addButton(text::kCancel, QMessageBox::ActionRole));
        auto *quit = box->addButton(text::kQuit, QMessageBox::ActionRole);
        auto *tray = box->addButton(text::kTray, QMessageBox::ActionRole);
        box->setDefaultButton(tray);
        QObject::connect(box, &QMessageBox::finished, box, [box, quit, tray, chosen] {
            if (box->clickedButton() == tray)
                chosen.complete(WindowCloseChoice::Tray);
            else if (box->clickedButton() == quit)
                chosen.complete(WindowCloseChoice::Quit);
            else
                chosen.complete(std::nullopt);
        });
        box->open();
        return chosen.task();
    }

    Task<> showError(QString message) override
    {
        const Completer<> closed;
        if (!m_root) {
            closed.complete();
            return closed.task();
        }
        auto *box = messageBox(window_close_text::kErrorTitle, message);
        box->addButton(window_close_text::kErrorButton, QMessageBox::AcceptRole);
        QObject::connect(box, &QMessageBox::finished, box, [closed] { closed.complete(); });
        box->open();
        return closed.task();
    }

private:
    QMessageBox *messageBox(const QString &title, const QString &text) const
    {
        auto *box = new QMessageBox(m_root);
        box->setWindowTitle(title);
        box->setTextFormat(Qt::PlainText);
        box->setText(text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        return box;
    }

    QPointer<QWidget> m_root;
};

Lifecycle::State lifecycleState(engine::LifecycleState state)
{
    switch (state) {
    case engine::LifecycleState::Resumed:
        return Lifecycle::State::Resumed;
    case engine::LifecycleState::Inactive:
        return Lifecycle::State::Inactive;
    case engine::LifecycleState::Hidden:
        break;
    }
    return Lifecycle::State::Hidden;
}

// What the application is made of, living as long as its root screen.
class Application : public QObject {
public:
    Application(QWidget *root, engine::ApplicationLink &link)
        : QObject(root)
        , m_platform(systemPlatform(std::make_shared<EngineChannels>(*link.messenger)))
        , m_closeController(m_platform.channels, std::make_shared<RootDialogs>(root),
                            windowClosePreferenceFile(m_platform.folders.applicationSupport))
    {
        link.lifecycleChanged = [lifecycle = m_platform.lifecycle](engine::LifecycleState state) {
            lifecycle->setState(lifecycleState(state));
        };
        root->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the first frame the application takes over closing the window.
        if (event->type() == QEvent::Paint && !std::exchange(m_started, true))
            QMetaObject::invokeMethod(this, [this] { m_closeController.start(); }, Qt::QueuedConnection);
        return false;
    }

private:
    Platform m_platform;
    WindowCloseController m_closeController;
    bool m_started = false;
};

QWidget *placeholderPage()
{
    auto *page = new QWidget;
    page->setObjectName("root");
    page->setAutoFillBackground(true);
    auto palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF5));
    palette.setColor(QPalette::WindowText, QColor(0x0C, 0xA6, 0x6B));
    page->setPalette(palette);
    auto *name = new QLabel("维岚", page);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    auto font = name->font();
    font.setPixelSize(40);
    name->setFont(font);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(name);
    return page;
}

} // namespace
} // namespace dravik

extern "C" [[gnu::visibility("default")]] QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    auto *root = dravik::placeholderPage();
    new dravik::Application(root, link);
    return root;
}
