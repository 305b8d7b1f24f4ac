#include "support/service/stand_in_service.h"

#include <QBuffer>
#include <QImage>

namespace dravik::standin {

namespace {

const QString kChangeSignalPath = "/v1/events/ws";
// The longest side of the preview the service makes of an uploaded picture, in pixels.
constexpr int kPreviewSide = 480;

// A JPEG of the picture at preview size, or nothing for bytes that are no picture.
QByteArray previewOf(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    if (std::max(image.width(), image.height()) > kPreviewSide)
        image = image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

} // namespace

StandInService::StandInService(quint16 port)
    : m_history([this](const QString &token) { return m_domain.authenticate(token); })
    , m_uploads(m_domain.conversations())
    , m_server(port)
    , m_routes(m_server, [this](const QString &token) { return m_domain.authenticate(token); })
{
    addSessionRoutes(m_routes, m_domain);
    addDirectoryRoutes(m_routes, m_domain);
    addConversationRoutes(m_routes, m_domain);
    addActivityRoutes(m_routes, m_domain);
    addEnrollmentRoutes(m_routes, m_domain);
    addAdministrationRoutes(m_routes, m_domain, [this] { return m_server.address(); });
    addOversightRoutes(m_routes, m_domain);
    m_history.addRoutes(m_routes, m_server);
    m_files.addRoutes(m_routes);
    const auto readable = [this](const QString &fileId, const DomainCall &call) {
        m_tree.requireReadable(fileId, call);
    };
    m_files.checkReads(readable);
    m_history.checkReads(readable);
    m_tree.addRoutes(m_routes);
    m_tree.onVersionStored([this](const QString &fileId, qint64 version, const QByteArray &bytes) {
        m_history.addFile(fileId, version, "original", bytes);
    });
    m_uploads.addRoutes(m_routes);
    m_agentInputs.addRoutes(m_routes);
    m_feedback.addRoutes(m_routes);
    m_quotas.addRoutes(m_routes);
    m_releases.addRoutes(m_routes, m_server);
    // One upload is both a stored upload and an entry of the shared files; a picture also gets its preview.
    // An upload repeated with its request id changes nothing and gets the first answer again.
    m_routes.add("POST", "/files", [this](const DomainCall &call) {
        const UploadForm form = UploadForm::read(call);
        if (auto answer = m_uploads.answered(form))
            return *answer;
        m_tree.admitUpload(form, call);
        const QJsonObject uploaded = m_uploads.describe(form, call);
        const QJsonObject answer = m_tree.adoptUpload(form, call, uploaded);
        if (uploaded.value("media").toObject().value("kind") == "image") {
            const QByteArray preview = previewOf(form.file.body);
            if (!preview.isEmpty())
                m_history.addFile(answer.value("id").toString(), answer.value("version").toInteger(), "preview",
                                  preview);
        }
        m_uploads.keep(form, answer);
        return answer;
    });

    m_server.webSocket(
        kChangeSignalPath,
        [this](const HttpRequest &upgrade) -> std::optional<HttpResponse> {
            if (m_domain.authenticate(upgrade.bearer().value_or(QString())))
                return std::nullopt;
            return DomainRefusal::unauthorized().response();
        },
        [this](QWebSocket *socket, const HttpRequest &upgrade) {
            const auto memberId = m_domain.authenticate(upgrade.bearer().value_or(QString()));
            bool valid = false;
            const auto cursor = upgrade.queryValue("cursor").value_or("0").toLongLong(&valid);
            m_domain.changeSignals().attach(socket, memberId.value_or(QString()), valid ? cursor : 0);
        });
}

} // namespace dravik::standin
