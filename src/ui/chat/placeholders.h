// What an agent's request shows where no card of the agents can stand for it: the request's kind with a note that
// it is answered elsewhere.
#pragma once

#include "ui/kit/icon.h"

#include <QWidget>

namespace dravik {

class AgentRequestPlaceholder : public QWidget {
    Q_OBJECT

public:
    AgentRequestPlaceholder(const Icon &icon, const QString &title, QWidget *parent = nullptr);
};

} // namespace dravik
