// The body of an administration screen: a column no wider than its limit, centred on the page, which scrolls when
// asked to; or in its place a centred notice, for good once the screen has lost the right to manage.
#pragma once

#include "core/records/department_record.h"

#include <QStackedWidget>

#include <optional>

class QVBoxLayout;

namespace dravik {

class Label;

class ManagedBody : public QStackedWidget {
    Q_OBJECT

public:
    enum class Scrolling { Pane, None };

    ManagedBody(int maximumWidth, const QString &notice, Scrolling scrolling, QWidget *parent = nullptr);

    QVBoxLayout &column() const { return *m_column; }
    Label &notice() const { return *m_notice; }
    // Shows the column, or the notice.
    void setManageable(bool manageable);
    bool isManageable() const { return currentIndex() == 1; }

private:
    Label *m_notice;
    QVBoxLayout *m_column;
};

// The department's full name, "未分配部门" without one; a department list too damaged to name reads the same.
QString departmentLabel(const QList<DepartmentRecord> &departments, const std::optional<QString> &departmentId);

// A caption in small grey type that wraps, as the notes of these screens are.
Label *noteLabel(const QString &text);

} // namespace dravik
