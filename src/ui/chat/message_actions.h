// What a tap inside a message's body asks for, carried out for the chat screen: opening an attachment (in the
// viewer when the file is an image or video, else with the system's application once downloaded), saving it under
// a chosen name, pressing a card's button, and the notice that a link in a message still being sent shows.
#pragma once

#include "base/task.h"
#include "core/chat/media_reference.h"
#include "core/records/message_bodies.h"
#include "core/records/message_record.h"

#include <QObject>

#include <functional>

class QWidget;

namespace dravik {

class AppState;

class MessageActions : public QObject {
    Q_OBJECT

public:
    static inline const QString kLinkPrefix = "链接：";

    struct Hooks {
        // Opens the viewer on the reference.
        std::function<void(const MediaReference &)> openMedia;
        // Reloads the conversation after a card's button was pressed.
        std::function<void()> reload;
        // Ends the chat's voice activity before an attachment opens.
        std::function<void()> stopMedia;
    };

    MessageActions(AppState &state, QWidget &screen, QString conversationId, Hooks hooks);

    // The body names the file and may name the version and the name to show it by.
    Task<> openAttachment(MediaMessageBody file);
    Task<> saveMessageAttachment(MessageRecord message);
    Task<> cardAction(MessageRecord message, CardActionRecord action);
    void showLink(const QString &target);

private:
    AppState &m_state;
    QWidget &m_screen;
    QString m_conversationId;
    Hooks m_hooks;
};

} // namespace dravik
