/*
 * Paints one person from a picture slot in its own AvatarBook. A new member or name and every
 * change of the state run through reload, which hands the current person to the book, renews the
 * accessible name and asks for a repaint. The book's pictureChanged signal repaints again once a
 * picture has arrived.
 */
#include "ui/common/person_avatar.h"

#include "core/state/app_state.h"
#include "ui/common/avatar_book.h"
#include "ui/common/image_accessibility.h"

#include <QPainter>

#include <cmath>

namespace dravik {

namespace {

// The widget shows one person at a time, so a single fixed key serves whichever member is set.
const QString kSlot = QStringLiteral("person");

int screenPixels(const QWidget &widget, int size)
{
    // Rounded up so that no pixel is missing at broken ratios: size 30 at 1.25 is 37.5 and gives
    // 38.
    return int(std::ceil(widget.devicePixelRatioF() * size));
}

} // namespace

PersonAvatar::PersonAvatar(AppState &state, std::optional<MemberRecord> member, Options options, QWidget *parent)
    : QWidget(parent)
    , m_book(new AvatarBook(state, this))
    , m_member(std::move(member))
    , m_name(std::move(options.name))
    , m_size(options.size)
    , m_radius(options.radius)
{
    setFixedSize(m_size, m_size);
    describeAsImage(*this);
    connect(&state, &AppState::changed, this, &PersonAvatar::reload);
    connect(m_book, &AvatarBook::pictureChanged, this, qOverload<>(&QWidget::update));
    reload();
}

void PersonAvatar::setMember(std::optional<MemberRecord> member, std::optional<QString> name)
{
    m_member = std::move(member);
    m_name = std::move(name);
    reload();
}

QString PersonAvatar::shownName() const
{
    // A given name wins even when it is empty or no member is set; the question mark is for the
    // record's name alone.
    if (m_name)
        return *m_name;
    const QString name = m_book->person(m_member).displayName;
    return m_member && !name.isEmpty() ? name : QStringLiteral("?");
}

bool PersonAvatar::showsPicture() const
{
    const auto person = m_book->person(m_member);
    // The name is left empty because just the picture is looked at here.
    return !m_book->face(kSlot, person, {}, screenPixels(*this, m_size)).picture.isNull();
}

void PersonAvatar::reload()
{
    m_book->reload(kSlot, m_book->person(m_member));
    setAccessibleName(QStringLiteral("头像：") + shownName());
    update();
}

void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const auto person = m_book->person(m_member);
    // The same slot as in reload; with another key the face would not be the one loaded there.
    const AvatarFace face = m_book->face(kSlot, person, shownName(), devicePixels(painter, m_size));
    m_tiles.paintPerson(painter, QRectF(0, 0, m_size, m_size), personRadius(m_size, m_radius), face);
}

} // namespace dravik
