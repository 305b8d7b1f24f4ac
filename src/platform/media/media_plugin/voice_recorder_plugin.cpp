// The plugin's voice recorder: the default microphone through Qt Multimedia, encoded to AAC-LC in an .m4a file with
// libavcodec and libavformat.
#include "media_plugin.h"

#include <QAudioSource>
#include <QMediaDevices>

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Capture and encoder share these values, because samples pass from one to the other without
// resampling.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBitRate = 128000;

// Turns interleaved 16-bit stereo into AAC packets in a container file. The order is open(), add()
// as often as needed, then finish(). Samples that don't fill a codec frame wait in m_left and
// m_right.
class Encoder {
public:
    ~Encoder() { close(); }

    // A false return may leave some members allocated; close(), which the destructor calls, frees
    // them.
    bool open(const char *path)
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec || avformat_alloc_output_context2(&m_format, nullptr, "ipod", path) < 0 || !m_format)
            return false;
        m_stream = avformat_new_stream(m_format, nullptr);
        m_codec = avcodec_alloc_context3(codec);
        if (!m_stream || !m_codec)
            return false;
        // Planar float keeps each channel in its own plane, hence the separate left and right
        // queues.
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = kRate;
        m_codec->bit_rate = kBitRate;
        m_codec->profile = FF_PROFILE_AAC_LOW;
        av_channel_layout_default(&m_codec->ch_layout, kChannels);
        m_codec->time_base = {1, kRate};
        // Such containers hold the codec's setup in their header, so the flag must be set before
        // avcodec_open2.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
            return false;
        m_stream->time_base = m_codec->time_base;
        if (avio_open(&m_format->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(m_format, nullptr) < 0)
            return false;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        // Set last, so finish() writes a trailer only after a header.
        m_open = m_frame && m_packet;
        return m_open;
    }

    // Interleaved 16-bit samples of both channels.
    bool add(const int16_t *samples, int frames)
    {
        // The division maps samples to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384
        // gives 0.5.
        for (int i = 0; i < frames; ++i) {
            m_left.push_back(samples[2 * i] / 32768.0f);
            m_right.push_back(samples[2 * i + 1] / 32768.0f);
        }
        // With a frame size of 1024, 2500 queued samples per channel make two frames and leave 452
        // waiting.
        while (int(m_left.size()) >= m_codec->frame_size) {
            if (!encode(m_codec->frame_size))
                return false;
        }
        return true;
    }

    // Encodes the short last frame, drains the codec with a null frame, then writes the trailer,
    // which must follow the last packet. A failed step skips the rest, but everything is released
    // either way.
    bool finish()
    {
        if (!m_open)
            return false;
        bool good = m_left.empty() || encode(int(m_left.size()));
        good = good && send(nullptr) && av_write_trailer(m_format) >= 0;
        close();
        return good;
    }

    // Can run repeatedly, as each pointer is null afterwards. The stream belongs to m_format and
    // goes with it.
    void close()
    {
        m_open = false;
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        if (m_format) {
            if (m_format->pb)
                avio_closep(&m_format->pb);
            avformat_free_context(std::exchange(m_format, nullptr));
        }
    }

private:
    bool encode(int frames)
    {
        av_frame_unref(m_frame);
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = kRate;
        m_frame->nb_samples = frames;
        // av_frame_get_buffer sizes the planes from the format, sample count and layout, so all
        // three are set before it.
        av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        if (av_frame_get_buffer(m_frame, 0) < 0)
            return false;
        std::copy_n(m_left.begin(), frames, reinterpret_cast<float *>(m_frame->data[0]));
        std::copy_n(m_right.begin(), frames, reinterpret_cast<float *>(m_frame->data[1]));
        m_left.erase(m_left.begin(), m_left.begin() + frames);
        m_right.erase(m_right.begin(), m_right.begin() + frames);
        // Timestamps count samples: full frames of 1024 start at 0, 1024, 2048.
        m_frame->pts = m_samples;
        m_samples += frames;
        return send(m_frame);
    }

    // One frame may yield no packet or several, as the codec holds sound back; null makes it give
    // up the rest.
    bool send(AVFrame *frame)
    {
        if (avcodec_send_frame(m_codec, frame) < 0)
            return false;
        while (avcodec_receive_packet(m_codec, m_packet) == 0) {
            // Writing the header may have changed the stream's time base, so it can differ from
            // the codec's.
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            // This call takes over the packet's data and leaves it blank for the next round.
            if (av_interleaved_write_frame(m_format, m_packet) < 0)
                return false;
        }
        return true;
    }

    AVFormatContext *m_format = nullptr;
    AVStream *m_stream = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    std::vector<float> m_left;
    std::vector<float> m_right;
    int64_t m_samples = 0;
    bool m_open = false;
};

class Recorder {
public:
    bool start(const char *path)
    {
        // The device check comes first, so that no file is created without a microphone.
        if (QMediaDevices::audioInputs().isEmpty() || !m_encoder.open(path))
            return false;
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        m_source = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), format);
        m_input = m_source->start();
        if (!m_input)
            return false;
        QObject::connect(m_input, &QIODevice::readyRead, m_input, [this] { read(); });
        return true;
    }

    // The loudest sample of the latest block, in dBFS.
    double level() const { return m_level; }
    double seconds() const { return double(m_frames) / kRate; }

    // Takes the sound that arrived since the last readyRead before the source goes. A second call
    // returns false, as does an earlier encoding failure, which also leaves the file without its
    // trailer.
    bool stop()
    {
        if (!m_source)
            return false;
        read();
        m_source->stop();
        m_source.reset();
        return m_good && m_encoder.finish();
    }

private:
    void read()
    {
        if (!m_input)
            return;
        // A read may end inside a frame of four bytes: 1003 pending bytes give 250 frames, and 3
        // stay for the next block.
        m_pending.append(m_input->readAll());
        const int frames = int(m_pending.size() / (2 * kChannels));
        if (frames == 0)
            return;
        const auto *samples = reinterpret_cast<const int16_t *>(m_pending.constData());
        // Widening to int first lets -32768 become 32768. That peak is 0 dBFS; 16384 is about -6.
        int peak = 0;
        for (int i = 0; i < frames * kChannels; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        m_level = peak == 0 ? -INFINITY : 20 * std::log10(peak / 32768.0);
        // After one failure nothing more is encoded, while the level and the time go on.
        m_good = m_good && m_encoder.add(samples, frames);
        m_frames += frames;
        m_pending.remove(0, frames * 2 * kChannels);
    }

    Encoder m_encoder;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    QByteArray m_pending;
    double m_level = -INFINITY;
    int64_t m_frames = 0;
    bool m_good = true;
};

// The caller owns the returned handle and gives it up to exactly one of stopRecording or
// cancelRecording, which delete it.
void *startRecording(const char *path)
{
    auto *recorder = new Recorder();
    if (!recorder->start(path)) {
        delete recorder;
        return nullptr;
    }
    return recorder;
}

double recordingLevel(void *recorder)
{
    return static_cast<Recorder *>(recorder)->level();
}

double recordedSeconds(void *recorder)
{
    return static_cast<Recorder *>(recorder)->seconds();
}

int stopRecording(void *recorder)
{
    auto *owned = static_cast<Recorder *>(recorder);
    const bool good = owned->stop();
    delete owned;
    return good ? 1 : 0;
}

void cancelRecording(void *recorder)
{
    auto *owned = static_cast<Recorder *>(recorder);
    owned->stop();
    delete owned;
}

} // namespace

// A namespace-scope const is local to its file by default; this declaration makes it visible to
// the plugin's other files.
extern const DravikVoiceRecorder kVoiceRecorder;
const DravikVoiceRecorder kVoiceRecorder{startRecording, recordingLevel, recordedSeconds, stopRecording,
                                         cancelRecording};
