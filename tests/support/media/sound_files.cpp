/*
 * Runs ffmpeg and ffprobe as separate programs and waits for each to end; writeToneClip() returns
 * its path whatever ffmpeg's outcome.
 */
#include "support/media/sound_files.h"

#include <QJsonDocument>
#include <QProcess>

namespace dravik::test {

QString writeToneClip(const QString &path, int hertz, double seconds)
{
    QProcess::execute("ffmpeg", {"-v", "quiet", "-y", "-f", "lavfi", "-i",
                                 QString("sine=frequency=%1:duration=%2").arg(hertz).arg(seconds), "-ac", "2", "-ar",
                                 "44100", "-c:a", "aac", "-b:a", "128k", path});
    return path;
}

QJsonObject probeMedia(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
    ffprobe.waitForFinished();
    // Output that is not JSON parses to a null document, whose object is empty.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

} // namespace dravik::test
