// The page that lists the messages of a merged forward, each with its sender and time and its body drawn as in the
// chat. It shows only the kinds a merged forward may hold (text, Markdown and images); any other entry is named
// as not shown, without harming the rest. Once the card's conversation or the session is gone, the page says so
// for good.
#pragma once

#include "core/chat/media_access.h"
#include "core/records/message_bodies.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class MediaReference;

class MergedForwardView : public Page {
    Q_OBJECT

public:
    static inline const QString kUnsupportedEntryText = "这条记录暂不支持显示";
    static inline const QString kImageUnavailableText = "图片记录不可用";
    static inline const QString kDefaultSender = "成员";

    MergedForwardView(AppState &state, QString conversationId, MergedForwardRecord record, QWidget *parent = nullptr);

    bool showsEntries() const { return m_entriesShown; }

private:
    QWidget *entriesList();
    QWidget *entryItem(const std::optional<MergedForwardEntry> &entry, int index);
    void openMedia(const MediaReference &reference);
    void checkAccess();

    AppState &m_state;
    QString m_conversationId;
    QList<std::optional<MergedForwardEntry>> m_entries;
    MediaAccess m_access;
    bool m_entriesShown = false;
};

} // namespace dravik
