// One member's avatar: the uploaded picture when there is one, else a robot for an agent and the name's first
// character for anyone else. It follows the state, so a new picture, a deleted member or a sign-out shows at once.
#pragma once

#include "core/records/member_record.h"
#include "ui/common/avatar_tiles.h"

#include <QWidget>

#include <optional>

namespace dravik {

class AppState;
class AvatarBook;

class PersonAvatar : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // Shown instead of the record's display name.
        std::optional<QString> name;
        int size = 40;
        // None for a quarter of the size.
        std::optional<qreal> radius;
    };

    PersonAvatar(AppState &state, std::optional<MemberRecord> member, Options options, QWidget *parent = nullptr);

    // Another member or name; the picture is loaded again only when the load key changes.
    void setMember(std::optional<MemberRecord> member, std::optional<QString> name = std::nullopt);
    const std::optional<MemberRecord> &member() const { return m_member; }
    QString shownName() const;
    bool showsPicture() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reload();

    AvatarBook *m_book;
    std::optional<MemberRecord> m_member;
    std::optional<QString> m_name;
    int m_size;
    std::optional<qreal> m_radius;
    AvatarTiles m_tiles;
};

} // namespace dravik
