// The question whether to download a newer desktop build now, later, or never for this version.
#pragma once

#include "base/task.h"
#include "core/update/client_update.h"
#include "ui/kit/dialog.h"

namespace dravik {

class Navigator;

enum class ClientUpdateChoice { Download, Later, Ignore };

class ClientUpdatePrompt : public Dialog {
    Q_OBJECT

public:
    ClientUpdatePrompt(const AppUpdate &update, bool allowIgnore, QWidget *parent = nullptr);
};

// Any way of closing it but its buttons counts as later.
Task<ClientUpdateChoice> showClientUpdatePrompt(Navigator &navigator, AppUpdate update, bool allowIgnore);

} // namespace dravik
