/*
 * These services answer from what the test put into them and record what was asked of them. The
 * platform shares them by pointer with TestPlatform, so a test can still steer and inspect them
 * after handing the platform over.
 */
#include "support/test_platform.h"

#include "base/async.h"
#include "base/files.h"
#include "support/paths.h"

namespace dravik::test {

Task<std::optional<QString>> MemoryStorage::read(QString key)
{
    co_await access(key);
    co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
}

Task<> MemoryStorage::write(QString key, QString value)
{
    co_await access(key);
    values.insert(key, value);
}

Task<> MemoryStorage::remove(QString key)
{
    co_await access(key);
    values.remove(key);
}

Task<> MemoryStorage::access(QString key)
{
    // The flags are read only after this turn, so what a test sets meanwhile still counts.
    co_await nextTurn();
    if (broken || brokenKeys.contains(key))
        throw FileError("密钥环不可用");
}

Task<QJsonValue> RecordingChannels::invoke(const QString &, const QString &method, const QJsonValue &)
{
    // Recorded before the answer is looked up, so methods that fail as not implemented appear too.
    invoked.append(method);
    const Completer<QJsonValue> answer;
    if (answers.contains(method))
        answer.complete(answers.value(method));
    else
        answer.fail(NotImplemented(method));
    return answer.task();
}

Task<> RecordingOpener::openFile(QString path)
{
    if (refusal)
        throw FileError(*refusal);
    // A refused path is not recorded.
    opened.append(path);
    co_return;
}

Task<std::optional<QString>> ScriptedFileDialogs::openFile(FileFilter filter)
{
    const auto paths = co_await openFiles(filter);
    co_return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
}

Task<QStringList> ScriptedFileDialogs::openFiles(FileFilter)
{
    co_await nextTurn();
    // Empties the choice, so each pick serves one dialog and the next one is cancelled unless the
    // test chooses again.
    co_return std::exchange(choice, {});
}

Task<std::optional<QString>> ScriptedFileDialogs::saveLocation(QString name)
{
    suggestedName = name;
    return openFile({});
}

TestPlatform::TestPlatform()
    : mediaCoreFolder(buildPath("data"))
{
}

Platform TestPlatform::platform() const
{
    // Repeated calls share the same folders and services, so a second platform finds what the
    // first one stored.
    Platform platform;
    platform.folders = {.applicationSupport = root.filePath("support"), .temporary = root.filePath("temporary")};
    makeFolder(platform.folders.applicationSupport);
    makeFolder(platform.folders.temporary);
    platform.secureStorage = storage;
    platform.lifecycle = lifecycle;
    platform.channels = channels;
    platform.opener = opener;
    platform.fileDialogs = fileDialogs;
    platform.clipboard = clipboard;
    // The real thing: tests speak to the stand-in service over loopback.
    platform.webSockets = systemWebSocket;
    platform.mediaCoreFolder = mediaCoreFolder;
    platform.cameras = cameras;
    platform.mediaPermissions = permissions;
    // The real microphone, through the test's own sound server.
    platform.voiceRecorders = systemVoiceRecorders(mediaCoreFolder);
    // Decided at each call through the shared pointer, so players set after the platform was made
    // are used too.
    platform.voicePlayers = [chosen = voicePlayers, system = systemVoicePlayers(mediaCoreFolder)] {
        return *chosen ? (*chosen)() : system();
    };
    return platform;
}

} // namespace dravik::test
