// The media plugin on Windows. Voice messages: the default microphone recorded into an AAC-LC .m4a file, the file
// decoded back and played through the default output. Cameras: none can be had here, so only their absence.
// media_test.sh runs this on a private sound server whose microphone plays a steady tone, and names the file in
// DRAVIK_VOICE_FILE.

#include "platform/media/cameras.h"
#include "platform/media/voice_player.h"
#include "platform/media/voice_recorder.h"
#include "windows_test.h"

#include "base/errors.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace dravik;

namespace {

constexpr double kRecordedSeconds = 2.0;
constexpr int kToneHertz = 440;

struct Decoded {
    int rate = 0;
    std::vector<float> left; // the first channel
};

// The file's first audio stream, decoded with the same codecs as the plugin's.
Decoded decode(const QByteArray &path)
{
    Decoded decoded;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
        return decoded;
    const AVCodec *decoder = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVCodecContext *codec = stream < 0 ? nullptr : avcodec_alloc_context3(decoder);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0 && codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        decoded.rate = codec->sample_rate;
        const auto take = [&] {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                const auto *samples = reinterpret_cast<const float *>(frame->data[0]);
                decoded.left.insert(decoded.left.end(), samples, samples + frame->nb_samples);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return decoded;
}

double rootMeanSquare(const std::vector<float> &samples)
{
    double sum = 0;
    for (const auto sample : samples)
        sum += double(sample) * sample;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The pitch from the rising zero crossings, which is plain for a steady tone.
double hertz(const std::vector<float> &samples, int rate)
{
    int rising = 0;
    for (size_t index = 1; index < samples.size(); ++index)
        rising += samples[index - 1] < 0 && samples[index] >= 0 ? 1 : 0;
    return samples.empty() ? 0 : rising * double(rate) / double(samples.size());
}

} // namespace

class VoiceTest : public QObject {
    Q_OBJECT

private slots:
    void recordsTheMicrophoneDecodesAndPlaysTheClip()
    {
        const auto data = QCoreApplication::applicationDirPath() + "/../../data";
        const auto path = qEnvironmentVariable("DRAVIK_VOICE_FILE");
        QVERIFY(!path.isEmpty());

        auto recorder = systemVoiceRecorders(data)();
        recorder->start(path);
        QVERIFY(test::pumpUntil([&] { return recorder->seconds() >= kRecordedSeconds; }));
        QVERIFY2(recorder->level() > -20.0, "the tone is loud");
        QVERIFY(recorder->stop());

        const auto decoded = decode(path.toUtf8());
        QCOMPARE(decoded.rate, 44100);
        const double seconds = double(decoded.left.size()) / decoded.rate;
        QVERIFY2(std::abs(seconds - kRecordedSeconds) < 0.3, qPrintable(QString::number(seconds)));
        // Past the first tenth of a second, where the microphone may still be opening.
        const std::vector<float> steady(decoded.left.begin() + decoded.rate / 10, decoded.left.end());
        QVERIFY2(rootMeanSquare(steady) > 0.05, qPrintable(QString::number(rootMeanSquare(steady))));
        const double pitch = hertz(steady, decoded.rate);
        QVERIFY2(std::abs(pitch - kToneHertz) < kToneHertz * 0.05, qPrintable(QString::number(pitch)));

        auto player = systemVoicePlayers(data)();
        std::vector<VoicePlayer::Event> events;
        connect(player.get(), &VoicePlayer::happened, this, [&](VoicePlayer::Event event) { events.push_back(event); });
        player->open(path);
        player->play();
        QVERIFY(test::pumpUntil([&] { return !events.empty() && events.back() == VoicePlayer::Event::Completed; }));
        QCOMPARE(events.front(), VoicePlayer::Event::Playing);
    }

    void withoutThePluginRecordingAndPlayingFailAtTheStart()
    {
        const auto nowhere = QCoreApplication::applicationDirPath() + "/no-such-folder";
        auto recorder = systemVoiceRecorders(nowhere)();
        QVERIFY_THROWS_EXCEPTION(StateError, recorder->start(qEnvironmentVariable("DRAVIK_VOICE_FILE")));
        QVERIFY(!recorder->stop());
        QVERIFY_THROWS_EXCEPTION(StateError, systemVoicePlayers(nowhere)()->open("Z:/no/such/file.m4a"));
    }
};

class CameraTest : public QObject {
    Q_OBJECT

private slots:
    // The machine has no video device: opening one fails plainly, through the plugin's system backend.
    void withoutAVideoDeviceOpeningACameraFails()
    {
        const auto cameras = systemCameras(QCoreApplication::applicationDirPath() + "/../../data");
        for (const bool front : {true, false}) {
            try {
                cameras->open(front);
                QFAIL("a camera opened");
            } catch (const StateError &error) {
                QCOMPARE(error.message(), QString("没有可用的摄像头"));
            }
        }
    }
};

namespace {
const bool registered = dravik::test::registerWindowsTest<VoiceTest>();
const bool cameraRegistered = dravik::test::registerWindowsTest<CameraTest>();
} // namespace

#include "media_test.moc"
