// The body of a secret message: masked until the reader shows it, with a button that copies the real text. Whether
// it is shown, and whether it was copied, stay with the message while its row lives.
#pragma once

#include <QWidget>

#include <memory>

namespace dravik {

class Button;
class Clipboard;
class MessageText;
class SelectableText;

class SecretMessageContent : public QWidget {
    Q_OBJECT

public:
    static inline const QString kMask = QString(12, QChar(0x2022));

    SecretMessageContent(QString text, std::shared_ptr<Clipboard> clipboard, QWidget *parent = nullptr);

    void setText(const QString &text);
    bool isRevealed() const { return m_revealed; }
    bool isCopied() const { return m_copied; }
    // The text joins a selection across messages only while it is shown.
    SelectableText *selectableText() const;

private:
    QString m_text;
    std::shared_ptr<Clipboard> m_clipboard;
    bool m_revealed = false;
    bool m_copied = false;
    MessageText *m_shown;
    Button *m_reveal;
    Button *m_copy;

    void toggle();
    void copy();
    void refresh();
};

} // namespace dravik
