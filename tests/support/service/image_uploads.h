// The stand-in's uploads and merged forwards. An upload that carries a request id leaves a receipt, so a client
// whose answer was lost can look the upload up instead of repeating it; a repeated request id gives the first
// answer again. The bytes go to the stored files, as every file's do. A merged forward becomes one card message in the
// target, and a repeated client message id gives the first reply again.
#pragma once

#include "support/service/conversations.h"
#include "support/service/domain_routes.h"
#include "support/service/upload_form.h"

#include <QHash>

#include <optional>

namespace dravik::standin {

class ImageUploads {
public:
    explicit ImageUploads(Conversations &conversations)
        : m_conversations(conversations)
    {
    }

    // GET /upload-receipts/{request} and POST /conversations/{conversation}/forward-merged. The service's own
    // POST /files asks here for the record of an upload and leaves its answer here, and stores it in the shared files.
    void addRoutes(DomainRoutes &routes);

    // Files uploaded, not counting repeats of one request id.
    int uploadCount() const { return m_uploadCount; }

    // The answer given to the first upload of the form's request id, if there was one.
    std::optional<QJsonObject> answered(const UploadForm &form) const;
    // The record of a new upload: a new id, its name and size and what its picture or video is. An upload into a
    // conversation that the caller is not in, or a picture that can't be decoded, is refused.
    QJsonObject describe(const UploadForm &form, const DomainCall &call);
    // Keeps the answer as the receipt of the form's request id, if it has one.
    void keep(const UploadForm &form, const QJsonObject &answer);

private:
    QJsonObject forwardMerged(const DomainCall &call);

    Conversations &m_conversations;
    int m_uploadCount = 0;
    // Request id to the upload's answer.
    QHash<QString, QJsonObject> m_receipts;
};

} // namespace dravik::standin
