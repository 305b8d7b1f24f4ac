// A second server, standing in for an edge transfer node: it serves the content of stored files under
// "/files/{file}/content", and only to its own bearer token, which the main service knows nothing of.
#pragma once

#include "support/service/server.h"

namespace dravik::standin {

class StoredFiles;

class EdgeNode {
public:
    explicit EdgeNode(const StoredFiles &files);
    Q_DISABLE_COPY_MOVE(EdgeNode)

    Server &server() { return m_server; }
    QString address() const { return m_server.address(); }
    const QString &token() const { return m_token; }

    // Files the edge answers 404 for, as one whose copy it has not got.
    void forget(const QString &fileId) { m_missing.append(fileId); }

private:
    const StoredFiles &m_files;
    Server m_server;
    QString m_token;
    QStringList m_missing;
};

} // namespace dravik::standin
