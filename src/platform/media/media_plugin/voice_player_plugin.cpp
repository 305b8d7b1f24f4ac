// The plugin's voice player: the file decoded with libavformat and libavcodec into the default output's own format,
// and played through it with Qt Multimedia. Some systems' outputs take nothing but their own format.
#include "media_plugin.h"

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <optional>

#ifdef _WIN32
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <windows.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

// What is played when the output names no format of its own.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

#ifdef _WIN32
// The format that the system mixes the default output in. The output converts anything else through a system
// component that some systems lack (Wine), so that is what is played.
std::optional<QAudioFormat> mixFormat()
{
    // Fails when the thread already uses COM in another mode; COM still works then, but this call
    // must not be balanced below.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<QAudioFormat> format;
    IMMDeviceEnumerator *devices = nullptr;
    IMMDevice *device = nullptr;
    IAudioClient *client = nullptr;
    WAVEFORMATEX *mix = nullptr;
    // Each step needs the object from the one before. A failure leaves the later pointers null,
    // which the release loop skips.
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void **>(&devices))) &&
        SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
        SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void **>(&client))) &&
        SUCCEEDED(client->GetMixFormat(&mix))) {
        const auto *extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE *>(mix);
        // SubFormat lies in the 22 bytes that an extensible header adds, so cbSize must vouch for
        // them before it is read.
        const bool isFloat = mix->wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                             (mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE && mix->cbSize >= 22 &&
                              extensible->SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
        if (isFloat || mix->wFormatTag == WAVE_FORMAT_PCM) {
            format.emplace();
            format->setSampleRate(int(mix->nSamplesPerSec));
            format->setChannelCount(mix->nChannels);
            format->setSampleFormat(isFloat                     ? QAudioFormat::Float
                                    : mix->wBitsPerSample == 16 ? QAudioFormat::Int16
                                                                : QAudioFormat::Int32);
        }
        CoTaskMemFree(mix);
    }
    for (IUnknown *owned : std::initializer_list<IUnknown *>{client, device, devices})
        if (owned)
            owned->Release();
    // A successful initialisation must be undone once, even when COM was already running on the
    // thread, and only after the objects are released.
    if (SUCCEEDED(com))
        CoUninitialize();
    return format;
}
#endif

QAudioFormat outputFormat(const QAudioDevice &output)
{
#ifdef _WIN32
    // Without a usable mix format the choice falls to Qt's preferred format, and then to the
    // constants above.
    if (const auto mix = mixFormat())
        return *mix;
#endif
    auto format = output.preferredFormat();
    if (format.isValid())
        return format;
    format.setSampleRate(kRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// These are FFmpeg's interleaved formats, matching how Qt takes samples; the planar ones would
// need a buffer for each channel. Int16 and an unknown format share the default.
AVSampleFormat sampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int32:
        return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_S16;
    }
}

// The whole file as interleaved samples of the format; empty when it cannot be read.
QByteArray decode(const char *path, const QAudioFormat &output)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
        return {};
    QByteArray pcm;
    // These start as null so that the cleanup at the end can run whichever step failed; FFmpeg's
    // free functions accept null.
    AVCodecContext *codec = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const AVCodec *decoder = nullptr;
    // Negative when the file has no audio or no decoder for it. No codec is allocated then, the
    // block below is skipped and the result is empty.
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, output.channelCount());
    const int frameBytes = output.bytesPerFrame();
    if (stream >= 0)
        codec = avcodec_alloc_context3(decoder);
    if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0 &&
        swr_alloc_set_opts2(&resampler, &layout, sampleFormat(output.sampleFormat()), output.sampleRate(),
                            &codec->ch_layout, codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
        swr_init(resampler) >= 0) {
        // A null frame takes what the resampler still holds at the end.
        const auto convert = [&](const AVFrame *input) {
            const int count = input ? input->nb_samples : 0;
            // An upper bound that counts samples the resampler still holds. Going from 44,100 to
            // 48,000 Hz, 1,024 samples become about 1,115, so a block the size of the input would
            // be too small.
            const int room = swr_get_out_samples(resampler, count);
            QByteArray block(room * frameBytes, Qt::Uninitialized);
            auto *out = reinterpret_cast<uint8_t *>(block.data());
            const uint8_t **in = input ? const_cast<const uint8_t **>(input->extended_data) : nullptr;
            const int made = swr_convert(resampler, &out, room, in, count);
            // Only what was really written is kept: 1,000 stereo Int16 frames of 4 bytes add 4,000
            // bytes, however large the block.
            if (made > 0)
                pcm.append(block.constData(), made * frameBytes);
        };
        const auto drain = [&] {
            // One packet may yield several frames or none yet. Emptying the decoder after each
            // packet also keeps it ready to accept the next.
            while (avcodec_receive_frame(codec, frame) == 0)
                convert(frame);
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        // The end of the file: a null packet makes the decoder give up the frames it holds back,
        // and then the resampler is emptied. In another order, or without these steps, the last
        // moments of the sound would be lost.
        avcodec_send_packet(codec, nullptr);
        drain();
        convert(nullptr);
    }
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return pcm;
}

// Plays one decoded sound and turns the sink's state changes into the plugin's events. The
// callback must stay valid until the player is closed.
class Player {
public:
    Player(const QAudioDevice &output, const QAudioFormat &format, QByteArray pcm, DravikPlayerCallback callback,
           void *context)
        : m_pcm(std::move(pcm))
        , m_callback(callback)
        , m_context(context)
    {
        m_sink = std::make_unique<QAudioSink>(output, format);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(),
                         [this](QAudio::State state) { tell(state); });
        // The buffer refers to m_pcm and doesn't copy it, so the bytes must stay unchanged while
        // the sink reads. The sink is declared after both and is therefore destroyed before them.
        m_buffer.setBuffer(&m_pcm);
    }

    ~Player()
    {
        // Stopping the sink changes its state, which would call back into an owner that is closing
        // the player; clearing the callback first keeps that silent.
        m_callback = nullptr;
        m_sink->stop();
    }

    void play()
    {
        // The buffer is opened here and never closed, so a player plays once: a further call does
        // nothing, and hearing the sound again takes a new player.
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
        // The sink also turns idle when it briefly runs short of data, so only idle with the
        // buffer read to its end counts as completed. Other states are not told.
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
    // With no outputs the default one is a null device, which couldn't play anything.
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    const auto output = QMediaDevices::defaultAudioOutput();
    const auto format = outputFormat(output);
    // Decodes the whole file before returning, so the caller waits and the memory grows with the
    // length: a minute of 48,000 Hz stereo Float takes 48,000 * 8 * 60 = 23,040,000 bytes.
    auto pcm = decode(path, format);
    if (pcm.isEmpty())
        return nullptr;
    return new Player(output, format, std::move(pcm), callback, context);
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

// A const at namespace scope is private to its source file by default; this declaration makes it
// visible to the plugin's entry, which copies it.
extern const DravikVoicePlayer kVoicePlayer;
// The order must follow the fields of DravikVoicePlayer: play and stop have the same type, so
// swapping them would still compile.
const DravikVoicePlayer kVoicePlayer{openPlayer, playPlayer, stopPlayer, closePlayer};
