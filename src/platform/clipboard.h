// The system's clipboard.
#pragma once

#include <QImage>
#include <QStringList>

namespace dravik {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // The local paths of copied files.
    virtual QStringList files() const = 0;
    // Null when it holds no picture.
    virtual QImage image() const = 0;
};

} // namespace dravik
