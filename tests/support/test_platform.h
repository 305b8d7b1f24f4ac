// A platform for one test: folders that vanish with it, and services that the test can steer and inspect.
#pragma once

#include "platform/channel.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/lifecycle.h"
#include "platform/media/media_permissions.h"
#include "platform/opener.h"
#include "platform/platform.h"
#include "platform/secure_storage.h"
#include "support/media/pattern_camera.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace dravik::test {

class MemoryStorage : public SecureStorage {
public:
    QHash<QString, QString> values;
    // Every operation fails while it is broken, and those on these keys always do.
    bool broken = false;
    QSet<QString> brokenKeys;

    Task<std::optional<QString>> read(QString key) override;
    Task<> write(QString key, QString value) override;
    Task<> remove(QString key) override;

private:
    Task<> access(QString key);
};

// A host that implements nothing but what the test puts into `answers`.
class RecordingChannels : public Channels {
public:
    QHash<QString, QJsonValue> answers;
    QStringList invoked;
    QHash<QString, Handler> handlers;

    Task<QJsonValue> invoke(const QString &channel, const QString &method, const QJsonValue &argument) override;
    void setHandler(const QString &channel, Handler handler) override { handlers.insert(channel, handler); }
};

class RecordingOpener : public Opener {
public:
    // Paths and addresses, in order.
    QStringList opened;
    std::optional<QString> refusal;

    Task<> openFile(QString path) override;
    Task<> openFolder(QString path) override { return openFile(path); }
    Task<> openUrl(QUrl url) override { return openFile(url.toString()); }
};

class ScriptedFileDialogs : public FileDialogs {
public:
    // What the user picks in the next dialog. With nothing here they cancel.
    QStringList choice;
    QString suggestedName;

    Task<std::optional<QString>> openFile(FileFilter filter) override;
    Task<QStringList> openFiles(FileFilter filter) override;
    Task<std::optional<QString>> saveLocation(QString name) override;
};

class MemoryClipboard : public Clipboard {
public:
    QString copiedText;
    QStringList copiedFiles;
    QByteArray copiedImage;

    QString text() const override { return copiedText; }
    void setText(const QString &text) override { copiedText = text; }
    QStringList files() const override { return copiedFiles; }
    QByteArray image() const override { return copiedImage; }
};

// Leave to use the microphone and the camera, as the test sets it.
class ScriptedPermissions : public MediaPermissions {
public:
    bool microphoneAllowed = true;
    bool cameraAllowed = true;

    Task<bool> microphone() override { return ready(microphoneAllowed); }
    Task<bool> camera() override { return ready(cameraAllowed); }
};

class TestPlatform {
public:
    QTemporaryDir root;
    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    std::shared_ptr<Lifecycle> lifecycle = std::make_shared<Lifecycle>();
    std::shared_ptr<RecordingChannels> channels = std::make_shared<RecordingChannels>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<ScriptedFileDialogs> fileDialogs = std::make_shared<ScriptedFileDialogs>();
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
    std::shared_ptr<PatternCameras> cameras = std::make_shared<PatternCameras>();
    std::shared_ptr<ScriptedPermissions> permissions = std::make_shared<ScriptedPermissions>();
    // Voice plays through these players once a test sets them, else through the system's on the test's sound server.
    std::shared_ptr<VoicePlayerFactory> voicePlayers = std::make_shared<VoicePlayerFactory>();
    // The media core as the build placed it.
    QString mediaCoreFolder;

    TestPlatform();
    Platform platform() const;
};

} // namespace dravik::test
