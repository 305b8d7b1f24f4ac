// A composer in a shown window, for a signed-in user, over a group whose owner is Bob or the direct conversation
// with him.
#pragma once

#include "../common/avatar_fixture.h"
#include "ui/chat/composer.h"

#include <QWidget>

#include <memory>

namespace dravik::test {

class ComposerFixture : public AvatarFixture {
protected:
    ComposerFixture();
    ~ComposerFixture() override;

    // Shows a new composer of the conversation in place of the one shown.
    Composer &open(const ConversationRecord &conversation);
    ConversationRecord group() const;
    ConversationRecord direct() const;
    QList<MemberRecord> members();

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    // Visible to the user: shown within the window.
    bool shown(const QString &name) const;
    static void click(QWidget *widget);
    void type(const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void preedit(const QString &text);
    void moveCaret(int position);
    QWidget *input() const;

    std::unique_ptr<QWidget> m_window;
    QPointer<Composer> m_composer;
};

} // namespace dravik::test
