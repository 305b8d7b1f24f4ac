/*
 * Shows a download's progress as a percentage when the total is known and as an amount received
 * when it is not. The dialog fetches nothing itself: setProgress is fed from outside, and the
 * pause button just calls the given callback.
 */
#include "ui/files/download_progress_dialog.h"

#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"

#include <QVBoxLayout>

#include <cmath>

namespace dravik {
namespace {

constexpr double kBytesPerKilobyte = 1024.0;

} // namespace

DownloadProgressDialog::DownloadProgressDialog(std::function<void()> onPause, QWidget *parent)
    : Dialog("正在下载", parent)
{
    setObjectName("downloadProgress");
    // Together with the next line this shuts the ways to dismiss the dialog while the download
    // goes on.
    setClosable(false);
    setClosesOnClickOutside(false);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    m_bar = new ProgressBar;
    column->addWidget(m_bar);
    m_amount = new Label({}, theme::TextStyle::Caption);
    m_amount->setObjectName("downloadAmount");
    m_amount->setColor(theme::kSecondaryText);
    column->addWidget(m_amount);
    auto *note =
        new Label("暂停或失败会保留已下载部分，再次下载从断点继续；要清除进度请在文件菜单里选择「清除下载进度」。",
                  theme::TextStyle::Caption);
    note->setColor(theme::kDisabledText);
    note->setWrapping(true);
    column->addWidget(note);
    setContent(content);

    auto *pause = addButton("暂停", Button::Kind::Secondary);
    pause->setObjectName("pauseDownload");
    // onPause must hold a function, since calling an empty std::function throws.
    connect(pause, &Button::clicked, this, [onPause = std::move(onPause)] { onPause(); });
    setProgress(0, std::nullopt);
}

void DownloadProgressDialog::setProgress(qint64 received, std::optional<qint64> total)
{
    // A total of zero counts as unknown, which also keeps the division below from dividing by
    // zero.
    if (total && *total >= 1) {
        // More bytes than announced stay at 100%; 2 of 3 bytes give 0.667 and show as 67%.
        const double share = std::clamp(double(received) / double(*total), 0.0, 1.0);
        m_bar->setIndeterminate(false);
        m_bar->setValue(share);
        m_amount->setText(QString::number(std::lround(share * 100)) + "%");
        return;
    }
    m_bar->setIndeterminate(true);
    // Rounded to whole kilobytes, halves upwards: 1536 bytes are 1.5 and show as 2 KB.
    m_amount->setText("已下载 " + QString::number(std::lround(double(received) / kBytesPerKilobyte)) + " KB");
}

QString DownloadProgressDialog::progressText() const
{
    return m_amount->text();
}

} // namespace dravik
