#include "ui/kit/icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>

namespace dravik {

namespace {

constexpr auto kFontResource = ":/kit/icons/icons.ttf";
constexpr auto kCodepointsResource = ":/kit/icons/codepoints.txt";
constexpr auto kOutlineSuffix = "-outline";
constexpr qreal kDisabledOpacity = 0.38;

// The font and its name map, read once from the resource. Nothing in it changes afterwards.
struct IconFont {
    QString family;
    QHash<QString, char32_t> codepoints;

    IconFont()
    {
        // The font is read in place, without a copy of its 2 MB, when the resource holds it uncompressed.
        const QResource resource(kFontResource);
        const int id = resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char *>(resource.data()), resource.size()))
                           : QFontDatabase::addApplicationFont(kFontResource);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();

        QFile map(kCodepointsResource);
        if (!map.open(QIODevice::ReadOnly))
            return;
        // One "name hexadecimal-codepoint" a line.
        while (!map.atEnd()) {
            const QList<QByteArray> fields = map.readLine().trimmed().split(' ');
            if (fields.size() != 2)
                continue;
            bool ok = false;
            const uint codepoint = fields[1].toUInt(&ok, 16);
            if (ok)
                codepoints.insert(QString::fromLatin1(fields[0]), codepoint);
        }
    }
};

const IconFont &iconFont()
{
    static const IconFont font;
    return font;
}

class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(Icon icon, QColor color)
        : m_icon(std::move(icon))
        , m_color(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(kDisabledOpacity);
        m_icon.paint(*painter, rect, m_color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks for the size in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new GlyphEngine(m_icon, m_color); }

private:
    Icon m_icon;
    QColor m_color;
};

} // namespace

Icon::Icon(const QString &name)
    : m_name(name)
    , m_codepoint(iconFont().codepoints.value(name))
{
}

Icon::Icon(const QString &name, Shape shape)
    : Icon(name)
{
    if (shape != Shape::Outlined)
        return;
    const QString outline = name + kOutlineSuffix;
    if (const char32_t codepoint = iconFont().codepoints.value(outline)) {
        m_name = outline;
        m_codepoint = codepoint;
    }
}

void Icon::paint(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    if (isNull())
        return;
    const qreal side = std::min(rect.width(), rect.height());
    QFont font(iconFont().family);
    font.setPixelSize(std::max(1, qRound(side)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(&m_codepoint, 1));
    painter.restore();
}

QIcon Icon::toQIcon(const QColor &color) const
{
    return QIcon(new GlyphEngine(*this, color));
}

} // namespace dravik
