// The window-close controller's dialogs, shown on the root navigator while it is there.
#pragma once

#include "core/shell/window_close.h"

#include <QPointer>

namespace dravik {

class Navigator;

class NavigatorCloseDialogs : public WindowCloseDialogs {
public:
    explicit NavigatorCloseDialogs(Navigator *navigator);

    Task<std::optional<WindowCloseChoice>> askChoice(std::optional<WindowCloseChoice> current) override;
    Task<> showError(QString message) override;

private:
    QPointer<Navigator> m_navigator;
};

} // namespace dravik
