// The voice bubble of a message: its length, and a sound wave that moves while it plays or a small spinner while it
// loads. A tap anywhere plays or stops it.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace dravik {

class Label;
class Spinner;

class VoiceWave : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCycleMilliseconds = 1050;

    explicit VoiceWave(bool mine, QWidget *parent = nullptr);

    void setPlaying(bool playing);
    // 3 at rest; 1, 2 and 3 in turn while playing.
    int arcs() const { return m_arcs; }

    QSize sizeHint() const override { return {24, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_mine;
    int m_arcs = 3;
    QTimer m_step;
};

class VoiceMessageContent : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 26;
    static constexpr int kSpinnerSize = 14;

    VoiceMessageContent(int seconds, bool mine, std::function<void()> onTap, QWidget *parent = nullptr);

    void setState(bool loading, bool playing);
    // sqrt(seconds within 1 to 60) x 13 + 76.
    static int widthFor(int seconds);
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateAccessibleName();

    int m_seconds;
    bool m_mine;
    bool m_loading = false;
    bool m_playing = false;
    std::function<void()> m_onTap;
    VoiceWave *m_wave;
    Spinner *m_spinner;
    Label *m_text;
};

} // namespace dravik
