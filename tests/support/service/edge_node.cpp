/*
 * Serves stored file content from a server of its own, guarded by a token made up at construction.
 * A request passes the token check, then the list of forgotten files, and only then reaches the
 * shared StoredFiles.
 */
#include "support/service/edge_node.h"

#include "base/ids.h"
#include "support/service/domain_refusal.h"
#include "support/service/stored_files.h"

namespace dravik::standin {

EdgeNode::EdgeNode(const StoredFiles &files)
    : m_files(files)
    , m_token("edge-" + newHexId())
{
    m_server.route("GET", "/files/{file}/content", [this](const HttpRequest &request) {
        // A request without a bearer token holds no value, which also compares unequal, so it is
        // refused as well.
        if (request.bearer() != m_token)
            return DomainRefusal::unauthorized().response();
        const QString fileId = request.params.value("file");
        if (m_missing.contains(fileId))
            return DomainRefusal::notFound("文件不存在").response();
        // Stays unset when the query names no version.
        std::optional<qint64> version;
        if (const auto text = request.queryValue("version"))
            version = text->toLongLong();
        return m_files.content(request, fileId, version);
    });
}

} // namespace dravik::standin
