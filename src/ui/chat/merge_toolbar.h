// The bar that takes the composer's place while messages are being selected: "取消" leaves the mode, and the
// forward button sends the selection, both held while a send runs.
#pragma once

#include <QWidget>

namespace dravik {

class Button;
class MergeSelection;

class MergeToolbar : public QWidget {
    Q_OBJECT

public:
    static inline const QString kSendingLabel = "正在转发…";

    explicit MergeToolbar(MergeSelection &selection, QWidget *parent = nullptr);

    Button &cancelButton() const { return *m_cancel; }
    Button &forwardButton() const { return *m_forward; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    MergeSelection &m_selection;
    Button *m_cancel = nullptr;
    Button *m_forward = nullptr;
};

} // namespace dravik
