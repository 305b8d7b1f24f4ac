/*
 * Starts a PulseAudio server in a temporary folder and drives it with the tools pactl, pacat and
 * parec. A tone goes from pacat into the null sink "feed", whose monitor the server offers as the
 * microphone. What a client plays goes into the null sink "speaker", whose monitor parec records
 * into m_recorded, and the hearing checks look at the end of that recording. The recorder's bytes
 * arrive through Qt's event loop, so a test has to let it run before it listens.
 */
#include "support/media/pulse_devices.h"

#include <QThread>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace dravik::test {

namespace {

constexpr int kWindow = PulseDevices::kRate / 20; // 50 ms
constexpr int kWindows = 10;
constexpr int kToneSeconds = 120;
// With the 50 ms pause after each try, the server gets at least five seconds to answer.
constexpr int kStartAttempts = 100;

} // namespace

PulseDevices::PulseDevices()
{
    const auto socket = m_folder.filePath("socket");
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_folder.path());
    environment.insert("XDG_RUNTIME_DIR", m_folder.path());
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    // "-n" skips the default startup script, so the devices come from the modules loaded here.
    m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                                  "--high-priority=no", "--log-level=error", "-L",
                                  "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                                  "module-null-sink sink_name=speaker rate=48000 norewinds=1", "-L",
                                  "module-null-sink sink_name=feed rate=48000 norewinds=1", "-L",
                                  "module-remap-source source_name=microphone master=feed.monitor"});
    if (!m_server.waitForStarted())
        throw std::runtime_error("pulseaudio did not start");
    // The server is ready once it answers; until then each client fails at once.
    for (int attempt = 0;; ++attempt) {
        QProcess control;
        control.setProcessEnvironment(environment);
        control.start("pactl", clientArguments() + QStringList{"set-default-source", "microphone"});
        control.waitForFinished();
        if (control.exitStatus() == QProcess::NormalExit && control.exitCode() == 0)
            break;
        if (attempt == kStartAttempts)
            throw std::runtime_error("pulseaudio does not answer");
        QThread::msleep(50);
    }
    QProcess::execute("pactl", clientArguments() + QStringList{"set-default-sink", "speaker"});

    m_recorder.start("parec", clientArguments() + QStringList{"-d", "speaker.monitor", "--raw", "--format=s16le",
                                                              "--rate=48000", "--channels=1", "--latency-msec=20"});
    QObject::connect(&m_recorder, &QProcess::readyReadStandardOutput,
                     [this] { m_recorded.append(m_recorder.readAllStandardOutput()); });
}

PulseDevices::~PulseDevices()
{
    // The recorder must end here: m_recorded is destroyed before m_recorder, whose handler appends
    // to it.
    for (auto *process : {&m_feed, &m_recorder, &m_server}) {
        process->kill();
        process->waitForFinished();
    }
}

// Counts the lines of both listings and takes off the test's own streams. With a tone playing and
// one client that records and plays, four lines remain without the server's own, and 4 - 1 - 1
// gives 2.
int PulseDevices::clientStreams()
{
    int streams = 0;
    for (const auto *kind : {"source-outputs", "sink-inputs"}) {
        QProcess list;
        list.start("pactl", clientArguments() + QStringList{"list", "short", kind});
        list.waitForFinished();
        const auto lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The microphone's own stream from the feed belongs to the server.
        for (const auto &line : lines)
            streams += line.contains("module-") ? 0 : 1;
    }
    // The tone's player and the speaker's recorder.
    return streams - (m_feed.state() == QProcess::Running ? 1 : 0) - 1;
}

QString PulseDevices::server() const
{
    return "unix:" + m_folder.filePath("socket");
}

QStringList PulseDevices::clientArguments() const
{
    return {"--server=" + server()};
}

void PulseDevices::playTone(int hertz)
{
    m_feed.kill();
    m_feed.waitForFinished();
    // The feed stays stopped, which clientStreams() sees from its state.
    if (hertz == 0)
        return;
    m_feed.start("pacat", clientArguments() + QStringList{"-d", "feed", "--raw", "--format=s16le", "--rate=48000",
                                                          "--channels=1", "--latency-msec=20"});
    m_feed.waitForStarted();
    // Two minutes at two bytes a sample are 11,520,000 bytes; write() only queues them, and the
    // event loop passes them on. The amplitude of 10000 has a root mean square of about 7071, far
    // above kSilence.
    QByteArray samples(kRate * kToneSeconds * 2, Qt::Uninitialized);
    auto *pcm = reinterpret_cast<qint16 *>(samples.data());
    for (int i = 0; i < kRate * kToneSeconds; ++i)
        pcm[i] = qint16(10000 * std::sin(2 * std::numbers::pi * hertz * i / kRate));
    m_feed.write(samples);
}

Heard PulseDevices::heard()
{
    m_recorded.append(m_recorder.readAllStandardOutput());
    const auto samples = int(m_recorded.size() / 2);
    if (samples < kWindow * kWindows)
        return {};
    // Points at the last 24000 whole samples; an odd byte at the end is left for the next call.
    const auto *pcm = reinterpret_cast<const qint16 *>(m_recorded.constData()) + samples - kWindow * kWindows;
    std::array<double, kWindows> hertz{};
    std::array<double, kWindows> power{};
    for (int window = 0; window < kWindows; ++window) {
        const auto *start = pcm + window * kWindow;
        for (int i = 1; i < kWindow; ++i) {
            power[window] += double(start[i]) * start[i] / kWindow;
            // Each upward zero crossing in a 50 ms window stands for 20 Hz: 22 crossings give 440.
            // The pitch thus moves in steps of 20, well within kToneTolerance.
            hertz[window] += (start[i - 1] < 0 && start[i] >= 0) ? 20 : 0;
        }
    }
    std::ranges::sort(hertz);
    std::ranges::sort(power);
    // Index 5 of ten sorted values still comes from a good window when five windows dropped out.
    return {int(hertz[kWindows / 2]), int(std::sqrt(power[kWindows / 2]))};
}

bool PulseDevices::hears(int hertz)
{
    const auto played = heard();
    return played.loudness > kSilence && std::abs(played.hertz - hertz) < kToneTolerance;
}

bool PulseDevices::silent()
{
    // Also true until half a second has been recorded, since heard() gives zeros until then.
    return heard().loudness < kSilence;
}

} // namespace dravik::test
