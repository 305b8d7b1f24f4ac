#include "kit_fixture.h"

#include "ui/kit/label.h"

#include <QImage>
#include <QPainter>

namespace dravik::test {
namespace {

// A wrapped label must look and measure exactly as the plain label it stands in for; it only lays out less often.
class WrappedLabelTest : public KitTest {
protected:
    static QImage rendered(QWidget &widget, QRect exposed = {}, qreal scale = 1)
    {
        QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        widget.render(&image, {}, exposed.isNull() ? QRegion(widget.rect()) : QRegion(exposed));
        return image;
    }

    static std::unique_ptr<QLabel> plainLike(const Label &label)
    {
        auto plain = std::make_unique<QLabel>();
        plain->setTextFormat(Qt::PlainText);
        plain->setWordWrap(true);
        plain->setFont(label.font());
        plain->setPalette(label.palette());
        plain->setSizePolicy(label.sizePolicy());
        plain->setAlignment(label.alignment());
        plain->setContentsMargins(label.contentsMargins());
        plain->setText(label.text());
        return plain;
    }
};

TEST_F(WrappedLabelTest, MeasuresAndPaintsAsThePlainLabel)
{
    const QStringList texts{
        "收到，我下午把数据整理好发给你。",
        "好的 👍 今天 ⚠️ 下午三点🙂🙂🙂在三楼会议室",
        "第一行\n\n第三行\r\n第四行\twith a tab",
        "trailing spaces at the end of a line       next",
        "https://example.com/a/very/long/address/that/has/no/space/to/break/at/anywhere/at/all",
        "A mixed line of English words and 中文的句子，换行时两者都应当在正确的位置断开。",
        "🎉",
    };
    const std::vector<int> widths{1, 37, 120, 300, 640};
    for (const QString &text : texts) {
        for (const Qt::Alignment alignment : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignTop}) {
            Label label(text);
            label.setWrapping(true);
            label.setAlignment(alignment);
            label.setContentsMargins(3, 2, 5, 1);
            const auto plain = plainLike(label);
            const std::string what = text.toStdString() + " aligned " + std::to_string(alignment);
            EXPECT_EQ(label.sizeHint(), plain->sizeHint()) << what;
            EXPECT_EQ(label.minimumSizeHint(), plain->minimumSizeHint()) << what;
            for (const int width : widths) {
                const int height = label.heightForWidth(width);
                EXPECT_EQ(height, plain->heightForWidth(width)) << what << " at " << width;
                // Taller than the text too, so that the vertical alignment shows.
                for (const QSize size : {QSize(width, height), QSize(width, height + 7)}) {
                    label.resize(size);
                    plain->resize(size);
                    for (const qreal scale : {1.0, 2.0})
                        EXPECT_EQ(rendered(label, {}, scale), rendered(*plain, {}, scale))
                            << what << " at " << width << " scaled " << scale;
                }
            }
        }
    }
}

TEST_F(WrappedLabelTest, ShowsTheNewTextOrFontAfterALayoutWasKept)
{
    Label label("短的一行");
    label.setWrapping(true);
    const int width = 120;
    const int oneLine = label.heightForWidth(width);
    label.resize(width, oneLine);
    const QImage before = rendered(label);

    // Same length, other characters: what was laid out for the old text must not be reused.
    label.setText("另外一行");
    auto plain = plainLike(label);
    plain->resize(label.size());
    EXPECT_EQ(rendered(label), rendered(*plain));
    EXPECT_NE(rendered(label), before);

    label.setText(QString("很长的一段话").repeated(20));
    EXPECT_GT(label.heightForWidth(width), 3 * oneLine);
    EXPECT_EQ(label.heightForWidth(width), plainLike(label)->heightForWidth(width));
    EXPECT_GT(label.heightForWidth(width / 2), label.heightForWidth(width));
    EXPECT_EQ(label.heightForWidth(width / 2), plainLike(label)->heightForWidth(width / 2));

    label.setTextStyle(theme::TextStyle::Title);
    EXPECT_EQ(label.heightForWidth(width), plainLike(label)->heightForWidth(width));
    label.resize(width, label.heightForWidth(width));
    plain = plainLike(label);
    plain->resize(label.size());
    EXPECT_EQ(rendered(label), rendered(*plain));
}

TEST_F(WrappedLabelTest, PaintsAnExposedPartAsThePlainLabelDoes)
{
    Label label(QString("一段很长的消息，").repeated(400));
    label.setWrapping(true);
    label.resize(300, label.heightForWidth(300));
    const auto plain = plainLike(label);
    plain->resize(label.size());
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_EQ(rendered(label), rendered(*plain));
    // Parts that start and end inside a line, on a line's edge, and at the ends of the text.
    for (const QRect exposed :
         {QRect(0, label.height() / 2 + line / 3, 300, 2 * line + 1), QRect(40, 5 * line, 100, line),
          QRect(0, 0, 300, 3), QRect(0, label.height() - 3, 300, 3)}) {
        // The exposed part is rendered at the image's corner.
        EXPECT_EQ(rendered(label, exposed).copy(QRect({}, exposed.size())), rendered(*plain).copy(exposed))
            << exposed.y() << "+" << exposed.height();
    }
}

// A single line is shaped once and drawn from that shape: it must look exactly as drawing its elided text anew at
// every paint does, and follow each new text, font, width and alignment.
using OneLineLabelTest = WrappedLabelTest;

TEST_F(OneLineLabelTest, PaintsAsDrawingItsElidedTextThroughEveryChange)
{
    const QStringList texts{
        "收到，我下午把数据整理好发给你。",
        "好的 👍 今天 ⚠️ 下午三点🙂",
        "第一行\n第二行",
        "另外一行，同样的长度。我下午把数据整理好发给你",
    };
    // One label through the whole table, so that every case follows a change of the one before.
    Label label;
    label.setContentsMargins(3, 2, 5, 1);
    for (const auto style : {theme::TextStyle::Caption, theme::TextStyle::Title}) {
        label.setTextStyle(style);
        for (const QString &text : texts) {
            label.setText(text);
            for (const Qt::Alignment alignment : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom,
                                                  Qt::AlignHCenter | Qt::AlignTop}) {
                label.setAlignment(alignment);
                for (const int width : {30, 120, 400}) {
                    label.resize(width, label.sizeHint().height() + 7);
                    for (const qreal scale : {1.0, 2.0}) {
                        QImage expected(label.size() * scale, QImage::Format_ARGB32_Premultiplied);
                        expected.setDevicePixelRatio(scale);
                        // A label rendered on its own fills its window's background first.
                        expected.fill(label.palette().color(label.backgroundRole()));
                        QPainter painter(&expected);
                        painter.setFont(label.font());
                        painter.setPen(label.palette().color(label.foregroundRole()));
                        const QRect area = label.contentsRect();
                        const QString line = QString(text).replace('\n', ' ');
                        painter.drawText(
                            area, static_cast<int>(alignment | Qt::TextSingleLine),
                            label.fontMetrics().elidedText(line, Qt::ElideRight, area.width(), Qt::TextSingleLine));
                        painter.end();
                        EXPECT_EQ(rendered(label, {}, scale), expected)
                            << text.toStdString() << " aligned " << int(alignment) << " at " << width << " scaled "
                            << scale;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace dravik::test
