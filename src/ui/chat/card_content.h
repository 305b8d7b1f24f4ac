// The bodies of card messages: a plain card with its title, status, text and action buttons, and the summary of a
// merged forward that opens the forwarded messages.
#pragma once

#include "core/records/message_bodies.h"

#include <QWidget>

#include <functional>

namespace dravik {

class CardContent : public QWidget {
    Q_OBJECT

public:
    using ActionHandler = std::function<void(const CardMessageBody &, const CardActionRecord &)>;

    // Without a handler, or while the message is pending, the buttons are shown disabled.
    CardContent(CardMessageBody card, ActionHandler onAction, bool pending, QWidget *parent = nullptr);
};

class MergedForwardContent : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 180;
    static constexpr int kMostTextLines = 4;

    MergedForwardContent(const CardMessageBody &card, std::function<void()> onOpen, QWidget *parent = nullptr);
};

} // namespace dravik
