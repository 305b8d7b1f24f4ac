#include "ui/kit/display_text.h"

#include "base/clock.h"
#include "base/time.h"

#include <QHash>

namespace dravik {

QString shortTime(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    const std::optional<QDateTime> parsed = parseTime(text);
    if (!parsed || !parsed->isValid())
        return {};
    const QDateTime local = parsed->toLocalTime();
    const QDate today = now().toLocalTime().date();
    if (local.date() == today)
        return local.toString("HH:mm");
    return QString::number(local.date().month()) + "/" + QString::number(local.date().day());
}

QString statusLabel(const QVariant &state)
{
    static const QHash<QString, QString> labels = {
        {"pending", "待处理"}, {"running", "执行中"},   {"waiting_input", "等待输入"}, {"completed", "已完成"},
        {"failed", "失败"},    {"cancelled", "已取消"}, {"ringing", "正在呼叫"},       {"accepted", "通话中"},
        {"ended", "已结束"},   {"missed", "未接听"},    {"rejected", "已拒绝"},
    };
    if (state.isNull())
        return {};
    const QString text = state.toString();
    return labels.value(text, text);
}

} // namespace dravik
