#include "ui/chat/long_text.h"

#include "base/background.h"
#include "ui/markdown/selectable_text.h"

#include <QPainter>
#include <QPointer>
#include <QThread>

#include <cmath>

namespace dravik {

namespace {

// The start that stands in for the text until its lines arrive: broken on the UI thread, so kept short.
constexpr qsizetype kStartLength = 500;
constexpr qsizetype kStartLines = 12;
// Wide enough that no paragraph of the start wraps, so that the start tells its own natural width.
constexpr qreal kUnwrappedWidth = 1'000'000;
// The widths whose lines are kept; a resize passes through several.
constexpr qsizetype kKeptWidths = 4;
// The lines kept shaped for drawing: a few screenfuls.
constexpr qsizetype kShapedLines = 256;
// A long text's paragraphs are broken in up to this many parts at once, on as many threads, leaving at least half
// the machine's threads to other work.
constexpr int kMostLayoutThreads = 4;

} // namespace

LongText::LongText(QString text, const QFont &font, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
    , m_font(font)
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
    , m_shaped(kShapedLines)
{
    const auto start = TextLines::breakText(m_text.first(std::min(m_text.size(), kStartLength)), m_font,
                                            kUnwrappedWidth, {.lines = kStartLines});
    m_naturalWidth = std::max(1, static_cast<int>(std::ceil(start.naturalWidth())));
    m_startHeight = static_cast<int>(std::ceil(start.height()));
}

LongText::~LongText()
{
    // A layout still running for this text stops at its next line; its result is dropped.
    m_cancelled->store(true, std::memory_order_relaxed);
}

int LongText::textWidth(int width) const
{
    return std::max(1, std::min(width, m_naturalWidth));
}

int LongText::heightForWidth(int width)
{
    return static_cast<int>(std::ceil(linesAt(width)->height()));
}

int LongText::naturalHeight() const
{
    const auto found = m_laidOut.find(m_naturalWidth);
    return found != m_laidOut.end() ? static_cast<int>(std::ceil(found->second->height())) : m_startHeight;
}

LongText::Lines LongText::linesAt(int width)
{
    const int key = textWidth(width);
    if (const auto found = m_laidOut.find(key); found != m_laidOut.end())
        return found->second;
    if (m_text.size() <= kLongestLaidOutAtOnce) {
        const int natural = m_naturalWidth;
        keep(key, std::make_shared<const TextLines>(TextLines::breakText(m_text, m_font, key, {})));
        // Measured while its container lays itself out: it hears of the new natural width after that.
        if (m_naturalWidth != natural)
            QMetaObject::invokeMethod(this, &LongText::laidOut, Qt::QueuedConnection);
        return m_laidOut.at(key);
    }
    want(key);
    return standIn(key);
}

// The lines of the nearest width laid out, so that a resize moves nothing until the new lines arrive: a narrower
// one if there is, which leaves room at the end of its lines rather than cutting them off. Before any, the start.
LongText::Lines LongText::standIn(int key)
{
    if (!m_laidOut.empty()) {
        const auto wider = m_laidOut.upper_bound(key);
        return wider == m_laidOut.begin() ? wider->second : std::prev(wider)->second;
    }
    if (const auto found = m_starts.find(key); found != m_starts.end())
        return found->second;
    if (qsizetype(m_starts.size()) >= kKeptWidths)
        m_starts.clear();
    const QString start = m_text.first(std::min(m_text.size(), kStartLength));
    auto lines = std::make_shared<const TextLines>(TextLines::breakText(start, m_font, key, {.lines = kStartLines}));
    m_starts.emplace(key, lines);
    return lines;
}

void LongText::want(int key)
{
    if (key == m_naturalWidth)
        m_wantsNatural = true;
    else
        m_wanted = key;
    if (m_layingOut)
        return;
    m_layingOut = true;
    // A container asks for several widths while it lays itself out: the last one asked in this turn is laid out.
    QMetaObject::invokeMethod(this, [this] { layOutWanted(); }, Qt::QueuedConnection);
}

// A container also asks for the height at the natural width to learn its own size hint: that width is laid out
// only when no other was asked for, as when the text is narrower than its bubble.
std::optional<int> LongText::nextWanted()
{
    std::optional<int> next = m_wanted;
    if (!next && m_wantsNatural)
        next = m_naturalWidth;
    m_wanted.reset();
    m_wantsNatural = false;
    if (next && m_laidOut.contains(*next))
        return std::nullopt;
    return next;
}

// One layout at a time, of the width wanted last: a resize that passes through many widths lays out few of them.
Task<> LongText::layOutWanted()
{
    const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, kMostLayoutThreads);
    const QStringList parts = TextLines::parts(m_text, threads);
    while (const std::optional<int> width = nextWanted()) {
        QList<Task<TextLines>> running;
        for (const QString &part : parts) {
            running.append(
                runInBackground([part, font = unsharedFont(m_font), width = *width, cancelled = m_cancelled] {
                    return TextLines::breakText(part, font, width, {.cancelled = cancelled.get()});
                }));
        }
        auto lines = std::make_shared<TextLines>();
        qsizetype start = 0;
        for (qsizetype index = 0; index < parts.size(); ++index) {
            lines->append(co_await running[index], start);
            // The line break between two parts is in neither.
            start += parts[index].size() + 1;
        }
        keep(*width, std::move(lines));
        // Whoever hears of it may ask for other widths, or let this text go.
        const QPointer self(this);
        emit laidOut();
        if (!self)
            co_return;
    }
    m_layingOut = false;
}

void LongText::keep(int width, Lines lines)
{
    // Unwrapped at this width, the text is as wide as its longest paragraph and has the same lines at that width;
    // wrapped, it is at least as wide as this.
    const int natural = static_cast<int>(std::ceil(lines->naturalWidth()));
    m_naturalWidth = lines->wrapped() ? std::max(width, natural) : std::max(1, natural);
    QList<int> keys{width};
    if (!lines->wrapped() && textWidth(width) != width)
        keys.append(textWidth(width));
    for (const int key : keys) {
        m_laidOut[key] = lines;
        m_latest.removeAll(key);
        m_latest.append(key);
    }
    while (m_latest.size() > kKeptWidths)
        m_laidOut.erase(m_latest.takeFirst());
    m_starts.clear();
}

int LongText::positionAt(int width, QPoint point)
{
    const Lines lines = linesAt(width);
    if (point.y() < 0 || lines->lines().isEmpty())
        return 0;
    if (point.y() >= lines->height())
        return int(m_text.size());
    const qsizetype index = lines->lineAt(point.y());
    const TextLine &line = lines->lines()[index];
    const int inLine = lineLayout(lines, index, textWidth(width)).lineAt(0).xToCursor(point.x());
    return int(line.start + std::clamp<qsizetype>(inLine, 0, line.length));
}

void LongText::draw(QPainter &painter, int width, const QRect &clip, const QColor &color, std::pair<int, int> marked)
{
    const Lines lines = linesAt(width);
    const int key = textWidth(width);
    QTextCharFormat selected;
    selected.setBackground(SelectableText::kSelectionColor);
    painter.setPen(color);
    for (qsizetype index = std::max<qsizetype>(0, lines->lineAt(clip.top())); index < lines->lines().size(); ++index) {
        const TextLine line = lines->lines()[index];
        if (line.top > clip.bottom())
            break;
        QList<QTextLayout::FormatRange> ranges;
        const qsizetype from = std::max<qsizetype>(marked.first, line.start);
        const qsizetype to = std::min<qsizetype>(marked.second, line.start + line.length);
        if (from < to)
            ranges.append({int(from - line.start), int(to - from), selected});
        lineLayout(lines, index, key).draw(&painter, QPointF(0, line.top), ranges, clip);
    }
}

// One line shaped on its own, at the place the lines give it; kept while the same lines are drawn.
QTextLayout &LongText::lineLayout(const Lines &lines, qsizetype index, int key)
{
    if (lines != m_drawn || key != m_drawnWidth) {
        m_shaped.clear();
        m_drawn = lines;
        m_drawnWidth = key;
    }
    if (QTextLayout *kept = m_shaped.object(index))
        return *kept;
    const TextLine &line = lines->lines()[index];
    auto *layout = new QTextLayout(m_text.sliced(line.start, line.length), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(line.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine shaped = layout->createLine();
    shaped.setLineWidth(key);
    layout->endLayout();
    m_shaped.insert(index, layout);
    return *layout;
}

} // namespace dravik
