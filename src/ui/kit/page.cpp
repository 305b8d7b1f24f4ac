#include "ui/kit/page.h"

#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kHeaderHeight = 56;

} // namespace

Page::Page(const QString &title, QWidget *parent)
    : Entry(Kind::Page, parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (!title.isEmpty()) {
        m_header = new QWidget(this);
        m_header->setObjectName("page-header");
        m_header->setFixedHeight(kHeaderHeight);
        auto *row = new QHBoxLayout(m_header);
        m_row = row;
        row->setContentsMargins(theme::kGapMedium, 0, theme::kGapMedium, 0);
        row->setSpacing(theme::kGapSmall);
        m_back = new IconButton(Icon("arrow-left"), "返回", m_header);
        m_back->setObjectName("page-back");
        m_back->setColor(theme::kText);
        connect(m_back, &QAbstractButton::clicked, this, [this] {
            if (isClosable())
                finish();
        });
        row->addWidget(m_back);
        auto *titles = new QVBoxLayout;
        titles->setContentsMargins(0, 0, 0, 0);
        titles->setSpacing(0);
        m_title = new Label(title, theme::TextStyle::Heading, m_header);
        titles->addWidget(m_title);
        m_subtitle = new Label({}, theme::TextStyle::Caption, m_header);
        m_subtitle->setObjectName("page-subtitle");
        m_subtitle->hide();
        titles->addWidget(m_subtitle);
        row->addSpacing(theme::kGapSmall);
        row->addLayout(titles, 1);
        m_actions = new QHBoxLayout;
        m_actions->setSpacing(theme::kGapSmall);
        row->addLayout(m_actions);
        m_column->addWidget(m_header);
    }
    m_column->addStretch(1);
    connect(this, &Entry::closableChanged, this, [this] { updateBack(); });
}

void Page::setTitle(const QString &title)
{
    if (m_title)
        m_title->setText(title);
}

QString Page::title() const
{
    return m_title ? m_title->text() : QString();
}

void Page::setSubtitle(const QString &text, const QColor &color)
{
    if (!m_subtitle)
        return;
    m_subtitle->setText(text);
    m_subtitle->setColor(color);
    m_subtitle->setVisible(!text.isEmpty());
}

QString Page::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

void Page::setLeading(QWidget *leading)
{
    if (!m_row || leading == m_leading)
        return;
    if (m_leading)
        m_leading->hide();
    m_leading = leading;
    if (leading) {
        // Just after the back button, which it stands in for.
        m_row->insertWidget(1, leading);
        leading->show();
    }
    updateBack();
}

void Page::addAction(QWidget *action)
{
    if (m_actions)
        m_actions->addWidget(action);
}

void Page::setBody(QWidget *body)
{
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    } else if (!std::exchange(m_bodyPlaced, true)) {
        delete m_column->takeAt(m_column->count() - 1); // the stretch that held the place
    }
    m_body = body;
    m_column->addWidget(body, 1);
}

QWidget *Page::initialFocus() const
{
    if (QWidget *chosen = chosenInitialFocus())
        return chosen;
    if (QWidget *first = firstFocusable(m_body))
        return first;
    return const_cast<Page *>(this);
}

void Page::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kBackground);
}

void Page::showEvent(QShowEvent *event)
{
    Entry::showEvent(event);
    updateBack();
}

void Page::updateBack()
{
    if (!m_back)
        return;
    // A page embedded in another one, such as a chat beside its list, is no entry of its own and can't be left.
    const Navigator *shownOn = navigator();
    const QList<Entry *> entries = shownOn ? shownOn->entries() : QList<Entry *>();
    const bool leavable = entries.contains(this) && entries.first() != this;
    m_back->setVisible(leavable && !m_leading);
    m_back->setEnabled(isClosable());
}

} // namespace dravik
