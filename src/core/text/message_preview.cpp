/*
 * Reduces a message to one line for a list. messagePreview settles the special cases first, then
 * kindLabel picks a fixed label, a label with a name or title, or the text stripped of Markdown.
 * Stripping is a fixed series of pattern replacements, not a parser, and inline code is taken out
 * before them and put back after.
 */
#include "core/text/message_preview.h"

#include <QRegularExpression>

namespace dravik {

namespace {

const QChar kMarkerEdge = QChar(0);
const QString kColon = "：";

const QRegularExpression kInlineCode("`([^`\\n]*)`");
// A link keeps its label and loses its address.
const QRegularExpression kLink("\\[([^\\]\\n]*)\\]\\(([^)\\n]*)\\)");
const QRegularExpression kStrike("~~([^~\\n]+)~~");
// Needs a space or tab after one to six # signs, so "#tag" stays as it is. Multiline mode applies
// it to every line.
const QRegularExpression kHeading("^[ \\t]{0,3}#{1,6}[ \\t]+", QRegularExpression::MultilineOption);
// The double marks must go first. The single-star pattern would take only the inner pair of
// "**a**" and leave "*a*".
const QRegularExpression kEmphasis[] = {
    QRegularExpression("\\*\\*([^*\\n]+)\\*\\*"),
    QRegularExpression("__([^_\\n]+)__"),
    QRegularExpression("\\*([^*\\n]+)\\*"),
    QRegularExpression("_([^_\\n]+)_"),
};
const QRegularExpression kMarker(QString(kMarkerEdge) + "(\\d+)" + QString(kMarkerEdge));
// Takes a run of line breaks with the blanks around them as one match, so blank lines collapse
// into a single space too.
const QRegularExpression kLineBreaks("[ \\t]*(?:\\r?\\n[ \\t]*)+");

// Sets every inline code span aside behind a marker, so that no later step touches its content.
QString setCodeAside(const QString &text, QStringList &code)
{
    QString result;
    qsizetype last = 0;
    auto matches = kInlineCode.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += QStringView(text).sliced(last, match.capturedStart() - last);
        // The marker holds the span's index in `code`: "a `x` b `y`" gets markers 0 and 1, with
        // "x" and "y" in the list.
        result += kMarkerEdge + QString::number(code.size()) + kMarkerEdge;
        code.append(match.captured(1));
        last = match.capturedEnd();
    }
    result += QStringView(text).sliced(last);
    return result;
}

QString putCodeBack(const QString &text, const QStringList &code)
{
    QString result;
    qsizetype last = 0;
    auto matches = kMarker.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += QStringView(text).sliced(last, match.capturedStart() - last);
        // value() gives an empty string for an index outside the list instead of failing.
        result += code.value(match.captured(1).toInt());
        last = match.capturedEnd();
    }
    result += QStringView(text).sliced(last);
    return result;
}

QString joinLines(QString text)
{
    return text.replace(kLineBreaks, " ");
}

QString kindLabel(const MessageRecord &message)
{
    const auto kind = message.kind();
    const auto body = message.body();
    if (kind == "secure_input")
        return "[安全表单]";
    if (kind == "authorization_request")
        return "[有待处理授权]";
    if (kind == "assignment_approval")
        return "[外派确认]";
    if (kind == "secret")
        return "[保密消息]";
    if (kind == "voice")
        return "[语音]";
    if (kind == "image")
        return "[图片]";
    if (kind == "video")
        return "[视频]";
    if (kind == "file")
        return "[文件] " + body.name().value_or(QString());
    if (kind == "card")
        return "[卡片] " + body.title().value_or(QString());
    // Every kind not named above is shown by its text, or as nothing when it has none.
    return stripMessageMarkdown(body.text().value_or(QString()));
}

} // namespace

QString messagePreview(const std::optional<MessageRecord> &message)
{
    if (!message)
        return "开始对话";
    if (!message->hasBody())
        return QString();
    // A call record stands without a sender, and its text is returned as it is, line breaks
    // included.
    if (message->kind() == "call_record")
        return message->body().text().value_or("通话记录");
    const auto sender = message->senderName().value_or(QString());
    // Checked before the kind, so an expired message shows neither its content nor its label.
    if (message->expired())
        return sender + kColon + "[内容已过期]";
    // Sender, file name and card title have not been through the stripping, so their line breaks
    // are joined here.
    return joinLines(sender + kColon + kindLabel(*message));
}

QString stripMessageMarkdown(QString text)
{
    // A NUL in the text itself would be taken for a marker's edge.
    text.remove(kMarkerEdge);
    QStringList code;
    text = setCodeAside(text, code);
    text.replace(kLink, "\\1");
    text.replace(kStrike, "\\1");
    text.remove(kHeading);
    for (const auto &emphasis : kEmphasis)
        text.replace(emphasis, "\\1");
    // Must follow all the replacements: "`**x**`" comes out as "**x**", whereas putting it back
    // earlier would lose the stars.
    text = putCodeBack(text, code);
    return joinLines(std::move(text)).trimmed();
}

} // namespace dravik
