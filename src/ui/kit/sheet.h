// A sheet rising from the bottom of the navigator, for a short choice or form. A click above it or Escape closes it
// while it may be closed.
#pragma once

#include "ui/kit/entry.h"

class QVBoxLayout;

namespace dravik {

class Label;

class Sheet : public Entry {
    Q_OBJECT

public:
    explicit Sheet(const QString &title = {}, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

} // namespace dravik
