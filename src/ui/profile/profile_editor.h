// The signed-in user's own name, or their password, which signs them out on every device once it is changed.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class Button;
class Label;
class TextField;

class ProfileEditor : public Page {
    Q_OBJECT

public:
    enum class Form { Name, Password };

    static constexpr qsizetype kLongestNameBytes = 200;
    static constexpr qsizetype kShortestPasswordBytes = 12;
    static constexpr qsizetype kLongestPasswordBytes = 72;

    ProfileEditor(AppState &state, Form form, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    QString error() const;

    Task<> save();

private:
    void setSaving(bool saving);
    void setError(const QString &error);
    std::optional<QString> refusal() const;

    AppState &m_state;
    Form m_form;
    bool m_saving = false;
    TextField *m_name = nullptr;
    TextField *m_current = nullptr;
    TextField *m_new = nullptr;
    TextField *m_confirm = nullptr;
    Label *m_error;
    Button *m_save;
};

} // namespace dravik
