// A picked or pasted image that can't be sent, with a complete sentence for the user that names the file, what was
// found and what to do. It is shown as it is.
#pragma once

#include "core/media/media_image_format.h"

#include "base/errors.h"

namespace dravik {

class MediaFormatException : public Error {
public:
    using Error::Error;
};

// `name` is the file's last path segment.
QString emptyImageMessage(const QString &name);
QString videoChosenAsImageMessage(const QString &name);
QString reencodeImageFailedMessage(const QString &name);
// `afterConversion` when a local conversion was tried and failed; `hex` is hexPrefix() of the file's start.
QString unsupportedImageMessage(bool afterConversion, MediaImageFormat format, const QString &hex, const QString &name);

inline const QString kTooLargeImageMessage = "文件不能超过 100 MiB";

} // namespace dravik
