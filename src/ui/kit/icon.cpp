#include "ui/kit/icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <algorithm>
#include <vector>

namespace dravik {

namespace {

constexpr auto kFontResource = ":/kit/icons/icons.ttf";
constexpr auto kCodepointsResource = ":/kit/icons/codepoints.txt";
constexpr auto kOutlineSuffix = "-outline";
constexpr qreal kDisabledOpacity = 0.38;

// The font and its name map, read once from the resource. Nothing in it changes afterwards.
struct IconFont {
    struct Entry {
        QByteArrayView name;
        char32_t codepoint = 0;
    };

    QString family;
    // The map's bytes, where the resource holds them unless it is compressed; the names point into them.
    QByteArray map;
    // Sorted by name.
    std::vector<Entry> codepoints;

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
        readMap();
    }

    // One "name hexadecimal-codepoint" a line. Some 7,000 names, kept as views rather than as strings of their own.
    void readMap()
    {
        const QResource resource(kCodepointsResource);
        if (resource.compressionAlgorithm() == QResource::NoCompression) {
            map = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
        } else {
            QFile file(kCodepointsResource);
            if (!file.open(QIODevice::ReadOnly))
                return;
            map = file.readAll();
        }
        const QByteArrayView bytes(map);
        for (qsizetype start = 0; start < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
            start = end + 1;
            const qsizetype space = line.indexOf(' ');
            if (space <= 0)
                continue;
            bool ok = false;
            const uint codepoint = line.sliced(space + 1).toUInt(&ok, 16);
            if (ok)
                codepoints.push_back({line.first(space), codepoint});
        }
        std::sort(codepoints.begin(), codepoints.end(),
                  [](const Entry &left, const Entry &right) { return left.name < right.name; });
    }

    // 0 for a name the font lacks.
    char32_t codepoint(const QString &name) const
    {
        const QByteArray wanted = name.toLatin1();
        const auto found = std::lower_bound(codepoints.begin(), codepoints.end(), QByteArrayView(wanted),
                                            [](const Entry &entry, QByteArrayView key) { return entry.name < key; });
        return found != codepoints.end() && found->name == QByteArrayView(wanted) ? found->codepoint : 0;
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
    , m_codepoint(iconFont().codepoint(name))
{
}

Icon::Icon(const QString &name, Shape shape)
    : Icon(name)
{
    if (shape != Shape::Outlined)
        return;
    const QString outline = name + kOutlineSuffix;
    if (const char32_t codepoint = iconFont().codepoint(outline)) {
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
