// The forum tab: the organization's feedback posts, filtered by status, newest first, with a button to write a
// new one. Only the latest load is shown, so the posts always belong to the filter chosen last.
#pragma once

#include "base/task.h"
#include "core/forum/forum_records.h"
#include "ui/home/record_list_model.h"

#include <QWidget>

#include <memory>

namespace dravik {

class Api;
class AppState;
class Banner;
class Button;
class Chip;
class EmptyState;
class Spinner;
class TileList;

struct ForumRow {
    QString id;
    ForumPostRecord post;
};

class ForumPage : public QWidget {
    Q_OBJECT

public:
    explicit ForumPage(AppState &state, QWidget *parent = nullptr);

    // The status the list is filtered by; empty for every post.
    const QString &filter() const { return m_filter; }
    const QList<ForumPostRecord> &posts() const { return m_posts; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    TileList &list() const { return *m_list; }
    Banner &banner() const { return *m_banner; }
    QList<Chip *> chips() const { return m_chips; }
    Button &writeButton() const { return *m_write; }

    void choose(const QString &status);
    Task<> load();
    Task<> createPost();
    Task<> openPost(QString postId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateNow();
    void followSession();

    AppState &m_state;
    QList<ForumPostRecord> m_posts;
    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_filter;
    quint64 m_load = 0;
    quint64 m_loadedGeneration = 0;
    std::weak_ptr<Api> m_loadedApi;
    bool m_loadedOnce = false;

    QList<Chip *> m_chips;
    Banner *m_banner;
    Spinner *m_spinner;
    EmptyState *m_empty;
    TileList *m_list;
    RecordListModel<ForumRow> *m_model;
    Button *m_write;
};

} // namespace dravik
