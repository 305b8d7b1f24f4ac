#include "core/api/transport_errors.h"

#include "core/api/http_deadline.h"

#include "base/errors.h"

namespace dravik {
namespace {

// Qt's codes below this are the network's; from it on, they stand for an answer's status.
constexpr int kFirstContentError = QNetworkReply::ContentAccessDenied;

QString describe(QNetworkReply::NetworkError error, bool answerStarted)
{
    using E = QNetworkReply::NetworkError;
    if (answerStarted)
        return "服务器的回答不完整，请稍后重试";
    switch (error) {
    case E::ConnectionRefusedError:
        return "无法连接到服务器，请检查地址或稍后重试";
    case E::HostNotFoundError:
        return "找不到服务器，请检查地址";
    case E::RemoteHostClosedError:
        return "服务器关闭了连接，请稍后重试";
    case E::TimeoutError:
        return "连接服务器超时，请稍后重试";
    case E::SslHandshakeFailedError:
        return "无法验证服务器的安全证书，连接已中止";
    // The connection broke after a write had gone out: Qt would have sent it again, which it may not.
    case E::ContentReSendError:
        return "连接中断，无法确认服务器是否已收到请求，请刷新后再试";
    case E::ProtocolUnknownError:
        return "不支持这种服务器地址";
    case E::ProtocolFailure:
        return "服务器的回答无法识别，请稍后重试";
    default:
        return "网络连接失败，请检查网络后重试";
    }
}

bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError &&
           (error < kFirstContentError || error == QNetworkReply::ContentReSendError ||
            error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure);
}

} // namespace

void throwOnTransportFailure(const QNetworkReply &reply, const HttpDeadline &deadline)
{
    deadline.check();
    const auto error = reply.error();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool hasStatus = status.isValid();
    // Qt gives up on a write that is redirected with its body, since it can't send that again: the answer stands.
    if (error == QNetworkReply::ContentReSendError && hasStatus && status.toInt() / 100 == 3)
        return;
    if (error == QNetworkReply::OperationCanceledError)
        throw Cancelled("请求已中止");
    if (isNetworkFailure(error) || (error != QNetworkReply::NoError && !hasStatus))
        throw TransportError(describe(error, hasStatus));
}

} // namespace dravik
