// Opens a link that a message's Markdown offered. Only web and mail addresses are handed to the system, so that a
// message can't have the system open a local file, a folder or another program's address scheme.
#pragma once

#include "base/task.h"

#include <QUrl>

#include <memory>

namespace dravik {

class Opener;

// The address to open for a link target, or nothing when it is not one that may be opened. Targets without a
// scheme that the parser recognised as a web or a mail address get "http:" or "mailto:".
std::optional<QUrl> openableLink(const QString &target);

// Fails with an ArgumentError for a target that may not be opened, and with the opener's error.
Task<> openMessageLink(std::shared_ptr<Opener> opener, QString target);

} // namespace dravik
