#include "engine/engine.h"

#include "engine/application_link.h"
#include "engine/first_frame_mark.h"
#include "engine/lifecycle_watch.h"
#include "engine/switchboard.h"

#include "base/clock.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace dravik::engine {
namespace {

using Entry = QWidget *(*)(ApplicationLink &);

constexpr char kLibraryName[] = "app.so";
constexpr auto kDeferredDeleteSweep = std::chrono::milliseconds(250);

void complain(const QString &what)
{
    std::fprintf(stderr, "dravik: %s\n", qUtf8Printable(what));
}

class QtEngine : public Engine {
public:
    QtEngine(int &argc, char **argv, Project project)
        : m_project(std::move(project))
    {
        if (!QCoreApplication::instance()) {
            m_application = std::make_unique<QApplication>(argc, argv);
            QApplication::setQuitOnLastWindowClosed(false);
        }
        m_link.messenger = &m_switchboard.application();
        m_link.arguments = m_project.arguments;
    }

    ~QtEngine() override
    {
        delete m_watch;
        delete m_view;
        m_switchboard.close();
    }

    bool load()
    {
        // Beside the executable, never in the working directory.
        const QDir data(
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(m_project.dataFolder)));
        // The library stays loaded to the end: objects it made may outlive the view.
        QLibrary library(data.filePath(kLibraryName));
        const auto entry = reinterpret_cast<Entry>(library.resolve(kApplicationEntry));
        if (!entry) {
            complain(library.errorString());
            return false;
        }
        m_view = entry(m_link);
        if (!m_view) {
            complain("the application gave no view");
            return false;
        }
        return true;
    }

    Messenger &messenger() override { return m_switchboard.host(); }

    void attachView(NativeWindow host) override
    {
        auto *window = QWidget::find(static_cast<WId>(host));
        if (!window || !m_view) {
            complain("no window to show the view in");
            return;
        }
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        markFirstFrame(*window);
        delete m_watch;
        m_watch = new LifecycleWatch(window, [this](LifecycleState state) {
            if (m_link.lifecycleChanged)
                m_link.lifecycleChanged(state);
        });
    }

    NativeWindow embedView(int width, int height) override
    {
        if (!m_view)
            return 0;
        // Made as a child of the system's message-only window, so it never shows as a window of its own before the
        // host adopts it.
        m_view->setWindowFlags(Qt::FramelessWindowHint);
#ifdef Q_OS_WIN
        constexpr auto messageOnlyWindow = WId(-3);
        m_view->setProperty("_q_embedded_native_parent_handle", QVariant::fromValue(messageOnlyWindow));
#endif
        const qreal scale = m_view->devicePixelRatioF();
        m_view->resize(qRound(width / scale), qRound(height / scale));
        m_view->show();
        // The host's window, not the view, tells what the user sees.
        delete m_watch;
        serveDeferredDeletes();
        return static_cast<NativeWindow>(m_view->winId());
    }

    void hostWindowChanged(LifecycleState state) override
    {
        if (state == m_hostState)
            return;
        m_hostState = state;
        if (m_link.lifecycleChanged)
            m_link.lifecycleChanged(state);
    }

    void reloadFonts() override
    {
        QEvent change(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }

    void onNextFrame(std::function<void()> drawn) override
    {
        // The host's window is hidden until this frame, and Qt paints no hidden widget, so the frame is drawn into
        // an image: the view is polished, laid out and painted once before anyone sees it.
        post([view = QPointer<QWidget>(m_view), drawn = std::move(drawn)] {
            if (!view)
                return;
            if (auto *window = view->window(); window->layout())
                window->layout()->activate();
            QImage frame(view->size() * view->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(view->devicePixelRatioF());
            view->render(&frame);
            drawn();
        });
    }

    int run() override { return QCoreApplication::exec(); }
    void quit(int code) override { QCoreApplication::exit(code); }

private:
    // The system's own loop serves Qt's timers and posted events, but not a deleteLater() made outside any Qt event,
    // which would then wait for a loop of Qt's that never runs. They are swept up now and then instead.
    void serveDeferredDeletes()
    {
        if (m_sweeper.isActive())
            return;
        m_sweeper.startRepeating(kDeferredDeleteSweep,
                                 [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    }

    std::unique_ptr<QApplication> m_application;
    Project m_project;
    Switchboard m_switchboard;
    ApplicationLink m_link;
    QPointer<QWidget> m_view;
    QPointer<LifecycleWatch> m_watch;
    std::optional<LifecycleState> m_hostState;
    Timer m_sweeper;
};

class ClockAlarm : public Alarm {
public:
    explicit ClockAlarm(std::unique_ptr<Clock::Alarm> alarm)
        : m_alarm(std::move(alarm))
    {
    }

private:
    std::unique_ptr<Clock::Alarm> m_alarm;
};

} // namespace

std::unique_ptr<Engine> Engine::start(int &argc, char **argv, Project project)
{
    auto engine = std::make_unique<QtEngine>(argc, argv, std::move(project));
    if (!engine->load())
        return nullptr;
    return engine;
}

std::unique_ptr<Alarm> setAlarm(std::chrono::milliseconds after, std::function<void()> ring)
{
    return std::make_unique<ClockAlarm>(Clock::current().setAlarm(after, std::move(ring)));
}

void post(std::function<void()> call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace dravik::engine
