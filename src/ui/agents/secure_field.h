// The one-line field into which a secret for an agent's host is typed: obscured, without suggestions, corrections,
// learning, copying or a context menu, so that what is typed goes nowhere but the seal.
#pragma once

#include "ui/kit/text_field.h"

namespace dravik {

class SecureField : public TextField {
    Q_OBJECT

public:
    explicit SecureField(const QString &label, QWidget *parent = nullptr);
    ~SecureField() override;

    // Empties the field, leaving nothing to undo.
    void clear();
};

} // namespace dravik
