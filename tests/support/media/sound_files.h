// Sound files for voice tests: clips made by the system's ffmpeg, and what its ffprobe tells of a recording.
#pragma once

#include <QJsonObject>
#include <QString>

namespace dravik::test {

// Writes a stereo AAC clip of a steady tone at the path, as the recorder writes them, and returns the path.
QString writeToneClip(const QString &path, int hertz, double seconds);

// The streams and the format of a media file, as ffprobe gives them; empty when it can't be read.
QJsonObject probeMedia(const QString &path);

} // namespace dravik::test
