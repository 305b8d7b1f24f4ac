// The stand-in's uploaded files and merged forwards. An upload that carries a request id leaves a receipt, so a
// client whose answer was lost can look the upload up instead of repeating it; a repeated request id gives the
// first file again. A merged forward becomes one card message in the target, and a repeated client message id
// gives the first reply again.
#pragma once

#include "support/service/conversations.h"
#include "support/service/domain_routes.h"

#include <QHash>

namespace dravik::standin {

class ImageUploads {
public:
    explicit ImageUploads(Conversations &conversations)
        : m_conversations(conversations)
    {
    }

    // POST /files, GET /upload-receipts/{request} and POST /conversations/{conversation}/forward-merged.
    void addRoutes(DomainRoutes &routes);

    // Files stored, not counting repeats of one request id.
    int uploadCount() const { return int(m_files.size()); }
    QByteArray content(const QString &fileId) const { return m_contents.value(fileId); }

    // Also called by the service's own POST /files, which adds the file to the shared files as well.
    QJsonObject upload(const DomainCall &call);

private:
    QJsonObject forwardMerged(const DomainCall &call);

    Conversations &m_conversations;
    QHash<QString, QJsonObject> m_files;
    QHash<QString, QByteArray> m_contents;
    // Request id to file id.
    QHash<QString, QString> m_receipts;
};

} // namespace dravik::standin
