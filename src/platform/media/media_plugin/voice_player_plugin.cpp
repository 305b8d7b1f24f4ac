// The plugin's voice player: the file decoded with libavformat and libavcodec into 16-bit stereo at 44,100 Hz, played
// through the default output with Qt Multimedia.
#include "media_plugin.h"

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// The whole file as interleaved 16-bit samples; empty when it cannot be read.
QByteArray decode(const char *path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
        return {};
    QByteArray pcm;
    AVCodecContext *codec = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const AVCodec *decoder = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, kChannels);
    if (stream >= 0)
        codec = avcodec_alloc_context3(decoder);
    if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0 &&
        swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &codec->ch_layout, codec->sample_fmt,
                            codec->sample_rate, 0, nullptr) >= 0 &&
        swr_init(resampler) >= 0) {
        const auto drain = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                const int room = swr_get_out_samples(resampler, frame->nb_samples);
                QByteArray block(room * kChannels * 2, Qt::Uninitialized);
                auto *out = reinterpret_cast<uint8_t *>(block.data());
                const int made = swr_convert(resampler, &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                             frame->nb_samples);
                if (made > 0)
                    pcm.append(block.constData(), made * kChannels * 2);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        drain();
    }
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return pcm;
}

class Player {
public:
    Player(QByteArray pcm, DravikPlayerCallback callback, void *context)
        : m_pcm(std::move(pcm))
        , m_callback(callback)
        , m_context(context)
    {
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(),
                         [this](QAudio::State state) { tell(state); });
        m_buffer.setBuffer(&m_pcm);
    }

    ~Player()
    {
        m_callback = nullptr;
        m_sink->stop();
    }

    void play()
    {
        if (m_buffer.isOpen())
            return;
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
    }

    void stop() { m_sink->stop(); }

private:
    void tell(QAudio::State state)
    {
        if (!m_callback)
            return;
        if (state == QAudio::ActiveState)
            m_callback(m_context, DravikPlayerPlaying);
        else if (state == QAudio::IdleState && m_buffer.atEnd())
            m_callback(m_context, DravikPlayerCompleted);
        else if (state == QAudio::StoppedState)
            m_callback(m_context, DravikPlayerStopped);
    }

    QByteArray m_pcm;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    DravikPlayerCallback m_callback;
    void *m_context;
};

void *openPlayer(const char *path, DravikPlayerCallback callback, void *context)
{
    auto pcm = decode(path);
    if (pcm.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    return new Player(std::move(pcm), callback, context);
}

void playPlayer(void *player)
{
    static_cast<Player *>(player)->play();
}

void stopPlayer(void *player)
{
    static_cast<Player *>(player)->stop();
}

void closePlayer(void *player)
{
    delete static_cast<Player *>(player);
}

} // namespace

extern const DravikVoicePlayer kVoicePlayer;
const DravikVoicePlayer kVoicePlayer{openPlayer, playPlayer, stopPlayer, closePlayer};
