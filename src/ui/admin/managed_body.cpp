/*
 * Stacks two pages, a notice at index 0 and a centred column at index 1, and switches between them
 * by index. Callers fill the column through its layout after construction. Two helpers give
 * administration screens a department name that survives a damaged list and a small grey note.
 */
#include "ui/admin/managed_body.h"

#include "base/errors.h"
#include "core/text/departments.h"

#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

ManagedBody::ManagedBody(int maximumWidth, const QString &notice, Scrolling scrolling, QWidget *parent)
    : QStackedWidget(parent)
    , m_notice(new Label(notice, theme::TextStyle::Body))
{
    m_notice->setObjectName("managed-notice");
    m_notice->setWrapping(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setColor(theme::kSecondaryText);
    auto *noticePage = new QWidget;
    auto *noticeColumn = new QVBoxLayout(noticePage);
    noticeColumn->setContentsMargins(theme::kGapHuge, theme::kGapHuge, theme::kGapHuge, theme::kGapHuge);
    noticeColumn->addWidget(m_notice, 0, Qt::AlignCenter);
    addWidget(noticePage);

    auto *inner = new QWidget;
    inner->setMaximumWidth(maximumWidth);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    m_column->setSpacing(theme::kGapMedium);
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to its limit; beyond it the margins share the rest.
    constexpr int kColumnStretch = 1000;
    row->addStretch(1);
    row->addWidget(inner, kColumnStretch);
    row->addStretch(1);
    if (scrolling == Scrolling::Pane) {
        // Keeps a short column together at the top when the pane is taller than its contents.
        m_column->setAlignment(Qt::AlignTop);
        addWidget(new ScrollPane(centred));
    } else {
        addWidget(centred);
    }
    // A stacked widget starts on the page added first, which is the notice, so the column has to
    // be chosen here. Both setManageable() and isManageable() rely on this order of the pages.
    setCurrentIndex(1);
}

void ManagedBody::setManageable(bool manageable)
{
    setCurrentIndex(manageable ? 1 : 0);
}

QString departmentLabel(const QList<DepartmentRecord> &departments, const std::optional<QString> &departmentId)
{
    try {
        return departmentName(departments, departmentId);
    } catch (const FormatError &) {
        // Asks for no department in an empty list, which gives the usual text for "none" without
        // touching the list that could not be read.
        return departmentName({}, std::nullopt);
    }
}

Label *noteLabel(const QString &text)
{
    auto *label = new Label(text, theme::TextStyle::Caption);
    label->setWrapping(true);
    label->setColor(theme::kSecondaryText);
    return label;
}

} // namespace dravik
