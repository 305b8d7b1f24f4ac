#include "host/linux/host_window.h"

#include "host/linux/app_icon.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

namespace dravik::host {
namespace {

const QPoint kOrigin(10, 10);
const QSize kSize(1280, 800);
constexpr auto kTrayCheckInterval = std::chrono::seconds(1);

} // namespace

HostWindow::HostWindow(engine::Engine &engine)
    : m_engine(engine)
    , m_exchange(engine.messenger(), *this)
{
    setWindowTitle(kAppName);
    setWindowIcon(appIcon());
    move(kOrigin);
    resize(kSize);

    m_tray.setIcon(windowIcon());
    m_tray.setToolTip(kAppName);
    m_trayMenu.addAction("打开维岚", this, &HostWindow::restore);
    m_trayMenu.addAction("退出", this, [this] { m_exchange.quitFromTray(); });
    m_tray.setContextMenu(&m_trayMenu);
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restore();
    });

    m_engine.attachView(winId());
    m_loss = std::make_unique<WindowLoss>(*this, [this] { windowLost(); });
    m_engine.onNextFrame([this] { restore(); });
}

HostWindow::~HostWindow()
{
    m_tray.hide();
}

void HostWindow::restore()
{
    showNormal();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // The window goes only through destroy().
    event->ignore();
    m_exchange.close();
}

void HostWindow::showEvent(QShowEvent *event)
{
    // The tray icon is there only while the window is hidden in the tray.
    m_tray.hide();
    m_trayCheck.reset();
    QWidget::showEvent(event);
}

void HostWindow::destroyWindow()
{
    m_tray.hide();
    hide();
    m_engine.quit(0);
}

void HostWindow::windowLost()
{
    // Nothing is left to show or hide: the program only ends.
    m_tray.hide();
    m_trayCheck.reset();
    m_engine.quit(0);
}

bool HostWindow::hideToTray()
{
    // show() reports nothing, so the tray's presence is asked first.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_tray.show();
    hide();
    watchTray();
    return true;
}

void HostWindow::watchTray()
{
    // The system says nothing when the tray goes, so it is asked now and then.
    m_trayCheck = engine::setAlarm(kTrayCheckInterval, [this] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            watchTray();
        else
            restore();
    });
}

void HostWindow::ask(const std::string &title, const std::string &question, std::function<void(bool yes)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(question),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    auto *yes = box->addButton("是", QMessageBox::YesRole);
    auto *no = box->addButton("否", QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this,
            [box, yes, answer = std::move(answer)] { answer(box->clickedButton() == yes); });
    box->open();
}

} // namespace dravik::host
