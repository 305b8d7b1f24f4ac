// The rows that a chat's message list shows: each stored message with who sent it, whose avatar it shows, its place
// in the multi-selection and what the taps in its body do; then each outbox row as the message it stands for until
// the service accepts it.
#pragma once

#include "ui/chat/message_row.h"

namespace dravik {

class AppState;
class MergeSelection;
class MessageActions;
class MessageWindow;
struct OutboxRow;
class VoicePlaybackController;

class MessageRows {
public:
    // What the rows keep free at their right end while the history navigator floats there, and otherwise.
    static constexpr int kRoomBesideNavigator = 64;
    static constexpr int kRoomAlone = 16;

    struct Sources {
        AppState &state;
        const MessageWindow &window;
        const MergeSelection &selection;
        MessageActions &actions;
        MediaPreviewFactory mediaPreview;
        // Opens the view of a merged forward's messages.
        std::function<void(const MergedForwardRecord &)> openMergedForward;
        // Which voice message loads or plays, and what a tap on one does.
        const VoicePlaybackController &voice;
        std::function<void(const MessageRecord &)> toggleVoice;
    };

    explicit MessageRows(Sources sources);

    // The rows of the window's messages from the position on, then of its outbox rows.
    QList<MessageRowData> build(qsizetype fromMessage = 0) const;
    MessageRowData stored(const MessageRecord &message) const;
    int trailingRoom() const;

private:
    MessageRowData pending(const OutboxRow &row) const;
    // A member of the organization, else of the conversation, else the sender as the message names them.
    MemberRecord sender(const MessageRecord &message) const;

    Sources m_sources;
};

} // namespace dravik
