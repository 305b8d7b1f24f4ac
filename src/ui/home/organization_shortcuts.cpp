/*
 * Shows a row of small square buttons, one for each of the first few organizations, followed by a
 * button for the full list. update() compares the ids, names and current id it is given with those
 * it last built from and replaces the buttons only on a difference. A press leaves through the
 * callbacks given to the constructor; the highlight moves only when a later update() brings
 * another current id.
 */
#include "ui/home/organization_shortcuts.h"

#include "base/text.h"
#include "ui/kit/button.h"
#include "ui/kit/theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kSquare = 26;
constexpr int kButton = 32;
constexpr auto kNoName = "组";

QString initialOf(const QString &name)
{
    // Trimmed first, so that a leading space never becomes the initial; a name that is empty or
    // only spaces falls back to kNoName.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QString(kNoName) : firstGraphemes(trimmed, 1);
}

} // namespace

// Takes its initial, tooltip and highlight once, at construction, so a changed name or current
// organization needs a new button.
class OrganizationShortcuts::Shortcut : public QAbstractButton {
public:
    Shortcut(const OrganizationRecord &organization, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , m_initial(initialOf(organization.name()))
        , m_current(current)
    {
        setObjectName("quick-org-" + organization.id());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Comes before setChecked(), which a button that is not checkable ignores.
        setCheckable(current);
        setChecked(current);
        const QString name = organization.name();
        setToolTip(current ? name + "（当前组织）" : name + " · 切换组织");
        setAccessibleName(toolTip());
    }

    QSize sizeHint() const override { return {kButton, kButton}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With a widget of 32 by 32 the square of 26 starts at 3, which leaves room for the focus
        // ring 2 outside it.
        const QRectF square(QRectF(rect()).center() - QPointF(kSquare / 2.0, kSquare / 2.0), QSizeF(kSquare, kSquare));
        QColor fill = m_current ? theme::kPrimary : theme::kFieldFill;
        // Disabled is tested first, so during a switch the current organization loses its
        // highlight colour too.
        if (!isEnabled())
            fill = theme::kDisabledFill;
        else if (!m_current && underMouse())
            fill = theme::kPrimarySoft;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(square, theme::kRadiusSmall, theme::kRadiusSmall);
        if (hasFocus())
            theme::paintFocusRing(painter, square.adjusted(-2, -2, 2, 2), theme::kRadiusSmall + 2);
        painter.setFont(theme::font(theme::TextStyle::Caption));
        painter.setPen(m_current ? theme::kOnPrimary : (isEnabled() ? theme::kText : theme::kDisabledText));
        painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, m_initial);
    }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // The fill depends on underMouse(), which is read only while painting, so entering and
        // leaving must each ask for a repaint.
        update();
    }

    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

    // The current organization stays chosen: pressing it changes nothing.
    void nextCheckState() override {}

private:
    QString m_initial;
    bool m_current;
};

OrganizationShortcuts::OrganizationShortcuts(Switch onSwitch, std::function<void()> onOpenAll, QWidget *parent)
    : QWidget(parent)
    , m_onSwitch(std::move(onSwitch))
    , m_row(new QHBoxLayout(this))
    , m_all(new IconButton(Icon("office-building", Icon::Shape::Outlined), "切换组织"))
{
    setObjectName("organization-shortcuts");
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
    m_all->setObjectName("quick-org-all");
    // The button was made without a parent; adding it to this widget's layout gives it one, which
    // then deletes it.
    m_row->addWidget(m_all);
    connect(m_all, &QAbstractButton::clicked, this, [onOpenAll = std::move(onOpenAll)] { onOpenAll(); });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void OrganizationShortcuts::update(const QList<OrganizationRecord> &organizations, const QString &currentId,
                                   bool switching)
{
    QStringList ids;
    QStringList names;
    // With five organizations only the first three count: a change to the fourth rebuilds nothing,
    // and if the fourth is the current one, no square is highlighted.
    const QList<OrganizationRecord> shown = organizations.mid(0, kShown);
    for (const OrganizationRecord &organization : shown) {
        ids.append(organization.id());
        names.append(organization.name());
    }
    if (ids != m_shownIds || names != m_shownNames || currentId != m_currentId) {
        // Deleting the buttons also takes them out of the row, which leaves only m_all there.
        qDeleteAll(m_shortcuts);
        m_shortcuts.clear();
        for (const OrganizationRecord &organization : shown) {
            const bool current = organization.id() == currentId;
            auto *shortcut = new Shortcut(organization, current, this);
            if (!current) {
                // The lambda holds its own copy of the record, since `shown` ends with this call.
                connect(shortcut, &QAbstractButton::clicked, this, [this, organization] { m_onSwitch(organization); });
            }
            // The count so far is the position: the first goes to 0, the second to 1, and m_all is
            // pushed along and stays last.
            m_row->insertWidget(static_cast<int>(m_shortcuts.size()), shortcut);
            m_shortcuts.append(shortcut);
        }
        m_shownIds = ids;
        m_shownNames = names;
        m_currentId = currentId;
    }
    // Outside the rebuild, because `switching` can change while the organizations stay the same,
    // and new buttons need it as well.
    for (Shortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(!switching);
    m_all->setEnabled(!switching);
}

} // namespace dravik
