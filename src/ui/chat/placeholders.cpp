#include "ui/chat/placeholders.h"

#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

// A second of voice is this much wider, up to the longest bar.
constexpr int kVoiceWidthPerSecond = 3;
constexpr int kVoiceShortest = 72;
constexpr int kVoiceLongest = 200;

} // namespace

VoiceMessagePlaceholder::VoiceMessagePlaceholder(State state, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    if (state.loading) {
        row->addWidget(new Spinner);
    } else {
        auto *play = new IconButton(Icon(state.playing ? "pause" : "play"), state.playing ? "暂停" : "播放");
        play->setObjectName("voice-play");
        play->setColor(theme::kPrimary);
        connect(play, &IconButton::clicked, this, [onTap] {
            if (onTap)
                onTap();
        });
        row->addWidget(play);
    }
    auto *length = new Label(QString::number(state.seconds) + "″", theme::TextStyle::Body);
    length->setObjectName("voice-seconds");
    row->addWidget(length);
    if (state.mine)
        row->setDirection(QBoxLayout::RightToLeft);
    const qint64 width = kVoiceShortest + state.seconds * kVoiceWidthPerSecond;
    setMinimumWidth(static_cast<int>(std::min<qint64>(width, kVoiceLongest)));
    setAccessibleName("语音 " + QString::number(state.seconds) + " 秒");
}

AgentRequestPlaceholder::AgentRequestPlaceholder(const Icon &icon, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    auto *glyph = new IconView(icon, theme::kIconSize + 4);
    glyph->setColor(theme::kPrimary);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new Label(title, theme::TextStyle::BodyStrong);
    heading->setWrapping(true);
    column->addWidget(heading);
    auto *note = new Label("此版本暂不能处理这项请求", theme::TextStyle::Caption);
    note->setColor(theme::kSecondaryText);
    note->setWrapping(true);
    column->addWidget(note);
    row->addLayout(column, 1);
}

} // namespace dravik
