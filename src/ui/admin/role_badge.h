// A small rounded tag that names a member's role in a group; its colours tell the role at a glance.
#pragma once

#include <QWidget>

namespace dravik {

class RoleBadge : public QWidget {
    Q_OBJECT

public:
    enum class Role { Owner, Admin, Member };

    explicit RoleBadge(QWidget *parent = nullptr);

    void setRole(Role role);
    Role role() const { return m_role; }
    // "群主", "管理员" or "成员".
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role m_role = Role::Member;
};

} // namespace dravik
