// The download of an update: its progress, then the verified archive's place and the system's installer, with a
// second try of whichever failed. It cannot be closed while it downloads or opens the installer.
#pragma once

#include "base/task.h"
#include "core/update/client_update.h"
#include "core/update/update_download.h"
#include "ui/kit/dialog.h"

#include <memory>

namespace dravik {

class Label;
class Opener;
class ProgressBar;

class UpdateDownloadDialog : public Dialog {
    Q_OBJECT

public:
    UpdateDownloadDialog(AppUpdate update, QUrl address, UpdateDownloadPlace place, std::shared_ptr<Opener> opener,
                         QWidget *parent = nullptr);

    bool isDownloading() const { return m_downloading; }
    bool isInstalling() const { return m_installing; }
    double progress() const { return m_progress; }
    const std::optional<QString> &localPath() const { return m_localPath; }
    const std::optional<QString> &statusMessage() const { return m_status; }

    Task<> download();
    Task<> install();

    // The text of a failure: a platform service's message, else the error's own text.
    static QString errorMessage(const std::exception_ptr &failure);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateNow();

    AppUpdate m_update;
    QUrl m_address;
    UpdateDownloadPlace m_place;
    std::shared_ptr<Opener> m_opener;
    bool m_started = false;

    bool m_downloading = true;
    bool m_installing = false;
    double m_progress = 0;
    std::optional<QString> m_localPath;
    std::optional<QString> m_status;

    ProgressBar *m_bar;
    Label *m_percent;
    QWidget *m_ready;
    Label *m_verified;
    Label *m_path;
    Label *m_statusLine;
    ProgressBar *m_installBar;
    Button *m_later;
    Button *m_retry;
};

} // namespace dravik
