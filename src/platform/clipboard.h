// The system's clipboard.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace dravik {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // The local paths of copied files; addresses of other kinds are left out.
    virtual QStringList files() const = 0;
    // The picture as encoded bytes in the format the clipboard offers it in; empty when it holds none.
    virtual QByteArray image() const = 0;
};

// The clipboard of the desktop that the application runs on.
std::shared_ptr<Clipboard> systemClipboard();

} // namespace dravik
