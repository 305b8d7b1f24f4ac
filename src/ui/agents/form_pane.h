// The scrolling body of an agent's form dialog: as tall as its content, up to a limit, and then it scrolls. It
// grows in place when the content does, as when a form's fields appear once it has been verified.
#pragma once

#include "ui/kit/surfaces.h"

namespace dravik {

class FormPane : public ScrollPane {
    Q_OBJECT

public:
    static constexpr int kTallest = 440;

    FormPane(QWidget *content, int width, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Until it is laid out, the width the dialog gives its content.
    int m_width;
    int m_laidOutWidth = 0;
};

} // namespace dravik
