// The placeholder of an empty list: a large, faded icon in the primary colour, an emphasised title and a muted hint,
// centred in the space it is given.
#pragma once

#include "ui/kit/icon.h"

#include <QWidget>

namespace dravik {

class Label;

class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const Icon &icon, const QString &title, const QString &hint, QWidget *parent = nullptr);

    QString title() const;
    QString hint() const;

private:
    Label *m_title;
    Label *m_hint;
};

} // namespace dravik
