#include "ui/kit/theme.h"

#include "ui/kit/kit_style.h"

#include <algorithm>

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace dravik::theme {

namespace {

// The Chinese face, then colour emoji; on Windows their counterparts there. A family that is missing is skipped.
const QStringList kFontFamilies = {"Noto Sans CJK SC", "Microsoft YaHei UI", "Noto Color Emoji", "Segoe UI Emoji"};
const QStringList kEmojiFamilies = {"Noto Color Emoji", "Segoe UI Emoji", "Noto Sans CJK SC", "Microsoft YaHei UI"};

// Tooltips take their text literally: Qt would otherwise read a text that looks like HTML as HTML.
class PlainToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false;
        showToolTip(static_cast<QHelpEvent *>(event)->globalPos(), text, widget);
        return true;
    }
};

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::Caption:
        return kCaptionSize;
    case TextStyle::Body:
    case TextStyle::BodyStrong:
        return kBodySize;
    case TextStyle::Title:
        return kTitleSize;
    case TextStyle::Heading:
        return kHeadingSize;
    case TextStyle::Display:
        return kDisplaySize;
    }
    return kBodySize;
}

QFont::Weight weight(TextStyle style)
{
    switch (style) {
    // The Chinese faces come in regular and bold only, and a medium weight would draw as regular: the strong
    // styles ask for semi-bold, which they draw bold.
    case TextStyle::BodyStrong:
    case TextStyle::Title:
    case TextStyle::Heading:
    case TextStyle::Display:
        return QFont::DemiBold;
    default:
        return QFont::Normal;
    }
}

} // namespace

QFont font(TextStyle style)
{
    QFont result;
    result.setFamilies(kFontFamilies);
    result.setPixelSize(pixelSize(style));
    result.setWeight(weight(style));
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QFont emojiFont(int pixelSize)
{
    QFont result;
    result.setFamilies(kEmojiFamilies);
    result.setPixelSize(pixelSize);
    return result;
}

void apply(QApplication &application)
{
    QApplication::setStyle(new KitStyle);
    QApplication::setFont(font(TextStyle::Body));

    QPalette palette;
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, kSurface);
    palette.setColor(QPalette::AlternateBase, kBackground);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::PlaceholderText, kSecondaryText);
    palette.setColor(QPalette::Button, kSurface);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::Highlight, kPrimary);
    palette.setColor(QPalette::HighlightedText, kOnPrimary);
    palette.setColor(QPalette::ToolTipBase, kNotice);
    palette.setColor(QPalette::ToolTipText, kOnPrimary);
    palette.setColor(QPalette::Link, kPrimary);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    QToolTip::setFont(font(TextStyle::Caption));

    application.installEventFilter(new PlainToolTips(&application));
}

void showToolTip(QPoint globalPosition, const QString &text, QWidget *owner)
{
    // Escaped inside a paragraph, the text is shown as it is, whatever it looks like.
    QToolTip::showText(globalPosition, "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>", owner);
}

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    const qreal inset = kFocusWidth / 2.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kPrimary, kFocusWidth));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    // A hairline of the surface just inside keeps the ring apart from a control filled with the same green, such
    // as a primary button or the current organization.
    const qreal halo = kFocusWidth + 0.5;
    painter.setPen(QPen(kSurface, 1));
    painter.drawRoundedRect(rect.adjusted(halo, halo, -halo, -halo), std::max(radius - kFocusWidth, 0.0),
                            std::max(radius - kFocusWidth, 0.0));
    painter.restore();
}

} // namespace dravik::theme
