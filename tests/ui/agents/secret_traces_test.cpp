/*
 * Types two secrets into the real credential and secure input dialogs, then searches everything
 * the session leaves behind for them. Standard output, standard error and Qt messages are diverted
 * while the windows are in use. The window is destroyed and the store closed before capturing
 * stops and the profile folder is read, so that late writes are part of the search. The secrets
 * are looked for in several encodings, and a control search for a request id shows that the file
 * scan does find stored data.
 */
#include "agents_fixture.h"

#include "base/files.h"
#include "core/agents/secure_forms.h"
#include "core/store/local_store.h"
#include "support/input.h"
#include "ui/agents/credential_input_card.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_field.h"
#include "ui/agents/secure_input_card.h"
#include "ui/agents/secure_input_dialog.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace dravik::test {
namespace {

// Everything the program writes to its standard output and error, and through Qt's messages, while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        // Text already buffered by stdio goes to the old targets here, so that it does not count
        // as captured output.
        fflush(stdout);
        fflush(stderr);
        m_path = m_folder.filePath("output");
        m_file = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2 replaces descriptors 1 and 2 themselves, which also catches writes that bypass
        // stdio. These duplicates are the way back to the original targets.
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedError = ::dup(STDERR_FILENO);
        ::dup2(m_file, STDOUT_FILENO);
        ::dup2(m_file, STDERR_FILENO);
        s_messages.clear();
        // Qt takes a plain function pointer, so the lambda cannot capture this object. That is why
        // the message buffer is static and has to be cleared for a new capture.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            s_messages += message.toUtf8() + '\n';
        });
    }

    // A test that leaves early still gets its streams and message handler back. After an explicit
    // stop() this call restores nothing a second time.
    ~CapturedOutput() { stop(); }

    // All of it, once capturing has stopped.
    QByteArray stop()
    {
        // m_file doubles as the "still capturing" flag. A second call skips the restoring and
        // reads the same file again.
        if (m_file >= 0) {
            qInstallMessageHandler(m_previous);
            // The flush has to come while the descriptors still point at the file. Later, buffered
            // text would go to the restored streams and be missing from the result.
            fflush(stdout);
            fflush(stderr);
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::dup2(m_savedError, STDERR_FILENO);
            ::close(m_savedOut);
            ::close(m_savedError);
            ::close(m_file);
            m_file = -1;
        }
        return readFile(m_path) + s_messages;
    }

private:
    static inline QByteArray s_messages;
    QTemporaryDir m_folder;
    QString m_path;
    int m_file = -1;
    int m_savedOut = -1;
    int m_savedError = -1;
    QtMessageHandler m_previous = nullptr;
};

class SecretTracesTest : public AgentsFixture {};

// The secret as it would sit in a file: UTF-8, UTF-16 in either byte order, or percent-encoded.
QList<QByteArray> encodings(const QString &secret)
{
    const auto *units = reinterpret_cast<const char *>(secret.utf16());
    QByteArray little(units, secret.size() * 2);
    QByteArray big;
    // Swaps the two bytes of each unit: on a little-endian machine "Z" is 5A 00 in the first array
    // and 00 5A in the second.
    for (qsizetype at = 0; at + 1 < little.size(); at += 2)
        big += QByteArray() + little[at + 1] + little[at];
    // The percent-encoded form differs from plain UTF-8 for the Chinese characters: 维 becomes
    // %E7%BB%B4.
    return {secret.toUtf8(), little, big, secret.toUtf8().toPercentEncoding()};
}

QStringList filesHolding(const QString &root, const QList<QByteArray> &needles)
{
    QStringList holding;
    // Without the Hidden flag the iterator would pass over dot files, and a secret stored in one
    // would go unnoticed.
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = readFile(path);
        for (const QByteArray &needle : needles) {
            // A path is added once per matching needle, so a file can be listed twice. The callers
            // compare the list with an empty one, where this makes no difference.
            if (bytes.contains(needle))
                holding.append(path);
        }
    }
    return holding;
}

TEST_F(SecretTracesTest, ATypedSecretIsInNoFileOfTheProfileAndNoOutput)
{
    const QString password = "Zq7维岚-pass-81";
    const QString code = "Yx4岚维-code-27";
    const QString formId = cardRequestId(1);
    const QJsonObject form = postCredentialForm(credential_schema::kPasswordPair, formId);
    const QJsonObject request = postSecureInput(cardRequestId(2));

    CapturedOutput output;
    openChat({560, 720});
    auto *credentialCard = m_window->findChild<CredentialInputCard *>();
    click(credentialCard->findChild<QWidget *>("credential-input-open"));
    waitUntil([this] { return qobject_cast<CredentialInputDialog *>(topDialog()); });
    auto *credential = static_cast<CredentialInputDialog *>(topDialog());
    waitUntil([credential] { return credential->trusted(); });
    typeInto(credential->findChild<SecureField *>("credential-account")->input(), "li@example.com");
    typeInto(credential->findChild<SecureField *>("credential-secret")->input(), password);
    // The first post fails, so the dialog keeps its sealed body for a while.
    server().faultRoute("POST", "/v1/credential-inputs/{id}/submit", standin::Fault::commitThenDrop());
    click(credential->findChild<QWidget *>("credential-submit"));
    // A non-empty error means that the first attempt is over, so clearing the fault affects the
    // second click alone.
    waitUntil([credential] { return !credential->error().isEmpty(); });
    server().clearFaults();
    click(credential->findChild<QWidget *>("credential-submit"));
    waitUntil([this] { return !topDialog(); });

    auto *secureCard = m_window->findChild<SecureInputCard *>();
    click(secureCard->findChild<QWidget *>("secure-input-open"));
    waitUntil([this] { return qobject_cast<SecureInputDialog *>(topDialog()); });
    typeIntoFocus(code);
    pressOnFocus(Qt::Key_Return);
    waitUntil([this] { return !topDialog(); });

    // Opening the submissions on the host's side proves that the typed text did arrive. Without
    // this, finding no secret elsewhere could simply mean that nothing was typed.
    EXPECT_EQ(m_host.openCredential(json::parseObject(inputs().submission(formId)), form),
              R"({"username":"li@example.com","password":")" + password + R"(","save_connection":false})");
    EXPECT_EQ(m_host.openSecureInput(json::parseObject(inputs().submission(cardRequestId(2))), request), code);

    // Everything the session keeps is written out.
    m_window.reset();
    settle();
    wait(settled(state().store()->close()));
    // The output is read before the searches below, so their own failure messages, which name the
    // secret, cannot be found in it.
    const QByteArray captured = output.stop();
    // The search sees what the session stored: the agent's messages, which name their requests.
    EXPECT_FALSE(filesHolding(m_platform.root.path(), {formId.toUtf8()}).isEmpty());
    for (const QString &secret : {password, code}) {
        const auto needles = encodings(secret);
        EXPECT_EQ(filesHolding(m_platform.root.path(), needles), QStringList()) << secret.toStdString();
        for (const QByteArray &needle : needles)
            EXPECT_FALSE(captured.contains(needle)) << secret.toStdString();
        for (const auto &stored : m_platform.storage->values)
            EXPECT_FALSE(stored.contains(secret));
        for (const auto &logged : server().log())
            EXPECT_FALSE(logged.body.contains(secret.toUtf8()));
    }
}

} // namespace
} // namespace dravik::test
