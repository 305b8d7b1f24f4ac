/*
 * Takes an update through its download and the opening of the installer in one dialog. The first
 * show starts download(), which on success stores the path and goes on to install(). Both
 * coroutines change only the state fields and then call updateNow(), which sets the widgets from
 * them. m_localPath decides what the retry button does: without a path it downloads again, with
 * one it only opens the installer again.
 */
#include "ui/update/update_download_dialog.h"

#include "ui/kit/label.h"
#include "ui/kit/progress.h"

#include <QVBoxLayout>

#include <cmath>

namespace dravik {

// The verified label reads m_update, because the parameter has already been moved from. That
// relies on m_update being declared before m_verified, since members are initialised in the order
// of their declaration.
UpdateDownloadDialog::UpdateDownloadDialog(AppUpdate update, QUrl address, UpdateDownloadPlace place,
                                           std::shared_ptr<Opener> opener, QWidget *parent)
    : Dialog("正在下载更新", parent)
    , m_update(std::move(update))
    , m_address(std::move(address))
    , m_place(std::move(place))
    , m_opener(std::move(opener))
    , m_bar(new ProgressBar)
    , m_percent(new Label({}, theme::TextStyle::Caption))
    , m_ready(new QWidget)
    , m_verified(new Label("版本 " + m_update.version + " · 文件校验通过", theme::TextStyle::BodyStrong))
    , m_path(new Label({}, theme::TextStyle::Caption))
    , m_statusLine(new Label({}, theme::TextStyle::Body))
    , m_installBar(new ProgressBar)
{
    setObjectName("update-download");
    setClosesOnClickOutside(false);
    m_bar->setObjectName("update-download-progress");
    m_percent->setObjectName("update-download-percent");
    m_percent->setColor(theme::kSecondaryText);
    m_path->setObjectName("update-download-path");
    m_path->setWrapping(true);
    m_path->setColor(theme::kSecondaryText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLine->setObjectName("update-download-status");
    m_statusLine->setWrapping(true);
    m_installBar->setObjectName("update-install-progress");
    m_installBar->setIndeterminate(true);

    auto *ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(theme::kGapSmall);
    ready->addWidget(m_verified);
    auto *where = new Label("保存位置", theme::TextStyle::Caption);
    where->setColor(theme::kSecondaryText);
    ready->addSpacing(theme::kGapSmall);
    ready->addWidget(where);
    ready->addWidget(m_path);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(m_bar);
    column->addWidget(m_percent);
    column->addWidget(m_ready);
    column->addWidget(m_statusLine);
    column->addWidget(m_installBar);
    setContent(content);

    m_later = addButton("稍后", Button::Kind::Secondary);
    m_later->setObjectName("update-download-later");
    m_retry = addButton("重新下载", Button::Kind::Primary);
    m_retry->setObjectName("update-download-retry");
    connect(m_later, &QAbstractButton::clicked, this, [this] { finish(); });
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_localPath)
            install();
        else
            download();
    });
    // m_downloading starts out true, so the dialog is titled as downloading and cannot be closed
    // even before download() has begun.
    updateNow();
}

void UpdateDownloadDialog::showEvent(QShowEvent *event)
{
    Dialog::showEvent(event);
    // A dialog can be shown more than once, and exchange() lets only the first time through. The
    // queued call starts the download from the event loop, after this event is done, and is
    // dropped if the dialog is destroyed before.
    if (!std::exchange(m_started, true))
        QMetaObject::invokeMethod(this, [this] { download(); }, Qt::QueuedConnection);
}

Task<> UpdateDownloadDialog::download()
{
    m_downloading = true;
    // Every try starts without a share, so the bar runs until its first chunk.
    m_progress = 0;
    m_status.reset();
    updateNow();
    try {
        const QString path =
            co_await downloadClientUpdate(m_address, m_update, m_place, [this, self = QPointer(this)](double fraction) {
                // Progress may still arrive when the dialog is gone. The guard has to come first,
                // as the lines below reach members through this.
                if (!self)
                    return;
                m_progress = fraction;
                updateNow();
            });
        // The path has to be stored before install() runs, which returns at once without one.
        m_localPath = path;
        m_downloading = false;
        updateNow();
        // Not awaited: the download is over, and install() catches and reports its own failures,
        // so none is shown as a failed download.
        install();
    } catch (...) {
        m_downloading = false;
        m_status = "下载未完成：" + errorMessage(std::current_exception());
        updateNow();
    }
}

Task<> UpdateDownloadDialog::install()
{
    // Both download() and the button call this, so a call made while the installer is being opened
    // is ignored.
    if (m_installing || !m_localPath)
        co_return;
    m_installing = true;
    m_status = "正在打开系统安装界面；如需授权，请按系统提示操作。";
    updateNow();
    try {
        m_status = co_await installClientUpdate(m_opener, *m_localPath);
    } catch (...) {
        m_status = "安装界面未打开：" + errorMessage(std::current_exception());
    }
    m_installing = false;
    updateNow();
}

// An exception_ptr can only be examined by throwing it again, so the type is sorted out by the
// handlers. A FileError without a message gets a general text, so the status never ends in an
// empty reason.
QString UpdateDownloadDialog::errorMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError &error) {
        return error.message().isEmpty() ? QString("操作未完成，请重试") : error.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

void UpdateDownloadDialog::updateNow()
{
    setClosable(!m_downloading && !m_installing);
    if (m_downloading)
        setTitle("正在下载更新");
    else
        setTitle(m_localPath ? "安装包已下载" : "更新未完成");
    m_bar->setVisible(m_downloading);
    m_percent->setVisible(m_downloading);
    // A share of 0 means that no progress is known yet, and the bar runs without a value until the
    // first report above 0.
    m_bar->setIndeterminate(m_progress <= 0);
    m_bar->setValue(m_progress);
    // Clamped before rounding, so the text stays within 0% and 100%: 0.426 gives 43%, and 1.2
    // gives 100%.
    m_percent->setText(QString::number(std::lround(std::clamp(m_progress, 0.0, 1.0) * 100)) + "%");
    m_ready->setVisible(m_localPath && !m_downloading);
    m_path->setText(m_localPath.value_or(QString()));
    m_statusLine->setVisible(m_status.has_value());
    m_statusLine->setText(m_status.value_or(QString()));
    m_installBar->setVisible(m_installing);
    // Both buttons are hidden during the download, but only disabled while the installer is being
    // opened, so they keep their place.
    m_later->setVisible(!m_downloading);
    m_retry->setVisible(!m_downloading);
    m_later->setEnabled(!m_installing);
    m_retry->setEnabled(!m_installing);
    m_retry->setLabel(m_localPath ? "重新安装" : "重新下载");
}

} // namespace dravik
