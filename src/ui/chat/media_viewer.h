// The full-window page that shows the original of an image or video. It fetches the original into a temporary copy
// of its own, shows an image with zoom and pan, and hands a video, or an image on request, to the system's default
// application. All of it is guarded by one media access snapshot; the copy is deleted when the page no longer needs
// it: on closing, on a new load, on a load that ends too late, and when the access goes stale.
#pragma once

#include "base/task.h"
#include "core/chat/media_access.h"
#include "core/chat/media_original.h"
#include "platform/lifecycle.h"
#include "ui/kit/page.h"

#include <QPointer>

class QStackedLayout;

namespace dravik {

class AppState;
class Button;
class IconButton;
class Label;
class Spinner;
class ZoomableImage;

class MediaViewer : public Page {
    Q_OBJECT

public:
    static inline const QString kImageTitle = "图片原文件";
    static inline const QString kVideoTitle = "视频原文件";
    static inline const QString kLoadingText = "正在加载原文件…";
    static inline const QString kLoadFailedText = "原文件加载失败，请重试";
    static inline const QString kPausedText = "加载已暂停，返回后可重试";
    static inline const QString kUndecodableText = "图片无法解码，可打开原文件";
    static inline const QString kNoApplicationText = "没有可打开此原文件的应用：";
    static inline const QString kOpenFailedText = "原文件打开失败或访问权限已失效";
    static inline const QString kOpenElsewhereText = "用其他应用打开";
    // Pictures are decoded to at most this many pixels on the longer side; the zoom enlarges from there.
    static constexpr int kMaxDecodedSide = 4096;

    MediaViewer(AppState &state, QString conversationId, MediaReference reference, QWidget *parent = nullptr);
    ~MediaViewer() override;

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &file() const { return m_file; }
    bool usable() const { return m_access.current(); }
    const MediaReference &reference() const { return m_reference; }

    Task<> load();
    Task<> openOriginal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppState &m_state;
    MediaReference m_reference;
    MediaAccess m_access;
    std::shared_ptr<MediaOriginal> m_original;
    std::optional<QString> m_file;
    int m_loadGeneration = 0;
    bool m_loading = true;
    bool m_foreground = true;
    bool m_opening = false;
    std::optional<QString> m_error;
    // Whether the copy's picture could not be decoded; absent until it was tried.
    std::optional<bool> m_undecodable;
    QPointer<QObject> m_navigatorWatched;

    QWidget *m_stage;
    IconButton *m_menuButton;
    ZoomableImage *m_image;
    Label *m_undecodableLabel;
    Button *m_playButton;
    QWidget *m_progress;
    Spinner *m_spinner;
    QWidget *m_errorBox;
    Label *m_errorLabel;
    Button *m_retryButton;

    QWidget *makeHeader();
    QWidget *makeProgress();
    QWidget *makeErrorBox();
    void rebuild();
    void closeOriginal();
    bool isTopPage() const;

    void stateChanged();
    void lifecycleChanged(Lifecycle::State state);
    void navigatorChanged();
    Task<> dropIfStillCovered();
    Task<> showPicture(QString path);
    Task<> chooseFromMenu();
};

} // namespace dravik
