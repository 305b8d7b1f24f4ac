// The modal dialog shown while a file is downloaded for saving: how far it has come, and a pause button that stops
// the download with its part kept. It doesn't close by itself; whoever opened it removes it once the download ended.
#pragma once

#include "ui/kit/dialog.h"

#include <functional>
#include <optional>

namespace dravik {

class ProgressBar;

class DownloadProgressDialog : public Dialog {
    Q_OBJECT

public:
    explicit DownloadProgressDialog(std::function<void()> onPause, QWidget *parent = nullptr);

    void setProgress(qint64 received, std::optional<qint64> total);
    QString progressText() const;

private:
    ProgressBar *m_bar;
    Label *m_amount;
};

} // namespace dravik
