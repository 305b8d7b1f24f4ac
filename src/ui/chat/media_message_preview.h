// The in-chat thumbnail of an image or video message: 220 pixels wide, as tall as the picture's clamped aspect ratio
// asks, with a progress ring while the preview loads, a retry while the access still holds once it failed, and for a
// video a play mark and its duration. A tap opens the original through the callback, only while the access holds.
#pragma once

#include "base/task.h"
#include "core/chat/media_access.h"
#include "core/chat/media_reference.h"
#include "ui/kit/progress.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace dravik {

class AppState;
class Button;

class MediaMessagePreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 220;
    static constexpr int kRadius = 6;
    // Decoded for up to three device pixels a logical one.
    static constexpr int kDecodedSide = kWidth * 3;
    static inline const QString kRetryText = "重试预览";

    MediaMessagePreview(AppState &state, QString conversationId, MediaReference reference, std::function<void()> onOpen,
                        QWidget *parent = nullptr);

    // Loads again only when the file or its version differs.
    void setReference(MediaReference reference);
    const MediaReference &reference() const { return m_reference; }

    bool failed() const { return m_failed; }
    const std::optional<QByteArray> &bytes() const { return m_bytes; }
    // The decoded preview; null while there is none or the bytes are no picture.
    const QImage &picture() const { return m_picture; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppState &m_state;
    MediaReference m_reference;
    std::function<void()> m_onOpen;
    MediaAccess m_access;
    std::optional<QByteArray> m_bytes;
    QImage m_picture;
    bool m_failed = false;
    int m_loadGeneration = 0;
    Button *m_retry;
    SpinnerMotion m_spinner{*this};

    Task<> load();
    Task<> decode(QByteArray bytes, int generation);
    void stateChanged();
    void open();
    // Brings the retry button and the ring in line with the state, then repaints.
    void refresh();
    void paintPicture(QPainter &painter, const QRectF &box) const;
    void paintVideoMarks(QPainter &painter, const QRectF &box) const;
};

} // namespace dravik
