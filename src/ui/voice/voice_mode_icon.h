// The icon of the composer's switch into voice mode: a circle around three strokes of a sound.
#pragma once

#include <QWidget>

namespace dravik {

class VoiceModeIcon : public QWidget {
    Q_OBJECT

public:
    explicit VoiceModeIcon(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dravik
