// What an upload to POST /files carries: the file's part and its text fields, read once for all who handle it.
#pragma once

#include "support/service/domain_routes.h"

#include <QHash>

#include <optional>

namespace dravik::standin {

struct UploadForm {
    FormPart file;
    QHash<QString, QString> fields;

    // Refuses an upload without a "file" part.
    static UploadForm read(const DomainCall &call);
    // The text field, or nothing when the form lacks it.
    std::optional<QString> field(const QString &name) const;
    QString fileName() const { return file.fileName.value_or("file"); }
};

} // namespace dravik::standin
