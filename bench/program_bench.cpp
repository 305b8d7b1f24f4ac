// How the whole optimised program fares as a person runs it, measured from outside against the stand-in service with
// the demo organization, each figure beside its yardstick from the same run: start to the first frame on the display
// and resident memory with a conversation open, both beside an empty window with one Chinese label; processor time
// while signed in and idle; a verified download of 1 GiB beside curl followed by sha256sum; and the memory level while
// 50,000 messages arrive with the window minimised.
#include "event_turns.h"
#include "program_launch.h"
#include "screen_reader.h"

#include "base/json.h"
#include "base/units.h"
#include "engine/first_frame_mark.h"
#include "support/desktop.h"
#include "support/paths.h"
#include "support/program_profile.h"
#include "support/service/demo_agent_inputs.h"
#include "support/service/demo_board.h"
#include "support/service/demo_organization.h"
#include "support/service/demo_showcase.h"
#include "support/service/stand_in_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace dravik::bench {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Odd, so that the median is a time that was really measured: of seven sorted values, the one at
// index 3.
constexpr int kStarts = 7;
// After the first frame, before memory is read or anything is clicked.
constexpr auto kAfterStart = 3s;
constexpr auto kAfterOpening = 5s;
// A place on the screen is settled when it is the same at two looks this far apart.
constexpr auto kSettlingCheck = 1s;
constexpr auto kIdleSpan = 20s;
constexpr auto kStepLimit = 60s;
constexpr auto kClickPatience = 10s;
constexpr auto kDownloadLimit = 300s;
constexpr qint64 kDownloadBytes = 1_GiB;
constexpr int kHistoryMessages = 200;
constexpr int kIncoming = 50'000;
// Must be a multiple of the burst, because memory is read only between bursts and the level is
// taken where the count equals this number, here after the 20th burst of 500.
constexpr int kIncomingLevelAt = 10'000;
constexpr int kIncomingBurst = 500;

constexpr auto kConversationTitle = "性能测试";
constexpr auto kFileId = "bench-large-file";
constexpr auto kFileName = "bench-1GiB.bin";

double inMilliseconds(std::chrono::microseconds duration)
{
    return double(duration.count()) / 1000.0;
}

double inMebibytes(qint64 bytes)
{
    return double(bytes) / double(1_MiB);
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper of the two middle values is taken.
template <class T>
T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Random bytes, made quickly, so that nothing on the way can shrink them.
QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The xorshift steps below would stay at zero for ever if they started there. A fixed start
    // also gives the same bytes in each run.
    quint64 state = 0x9E3779B97F4A7C15ULL;
    auto *words = reinterpret_cast<quint64 *>(bytes.data());
    // Fills whole words of eight bytes, so the size must be a multiple of eight for the last bytes
    // to be written too; 1 GiB makes 134,217,728 words.
    for (qint64 index = 0; index < size / qint64(sizeof(quint64)); ++index) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[index] = state;
    }
    return bytes;
}

// One finished measurement as text ready to print. The measuring method decides held from the
// unrounded numbers, so a figure that looks equal to its limit can still be missed.
struct Row {
    QString work;
    QString figure;
    QString baseline;
    QString target;
    bool held = false;
};

class ProgramBench {
public:
    ProgramBench();
    int run();

private:
    void seed();
    void locate();
    void measureStarts();
    void measureSignedIn();
    void measureDownload(ProgramLaunch &program);
    void measureIncoming(ProgramLaunch &program);

    QProcessEnvironment programEnvironment(bool accessible);
    void storeSession();
    QString mainWindow() const;
    static void click(QPoint point);
    void report(Row row);
    qsizetype requestsTo(const QByteArray &method, const QByteArray &path);

    standin::StandInService m_service;
    standin::DemoOrganization m_demo;
    QString m_conversationId;
    QString m_senderId;
    // Shared by the stored session and the launches, which is how a session stored once signs in
    // each later run. It also holds curl's copy and the program's attachment cache.
    QTemporaryDir m_profile;
    QList<Row> m_rows;

    // Median memory of the empty window, set by measureStarts() and compared against in
    // measureSignedIn(), so the starts have to be measured first.
    qint64 m_baselineResident = 0;
    // Screen positions found once by locate() and clicked blindly in a later launch, which works
    // only while the program's window opens at the same place and size.
    QPoint m_conversationRow;
    QPoint m_fileBubble;
};

ProgramBench::ProgramBench()
{
    if (!m_profile.isValid())
        throw std::runtime_error("cannot make a profile folder");
    seed();
}

// The organization comes first, because the other seeding calls and the group below need the ids
// it returns.
void ProgramBench::seed()
{
    m_demo = standin::seedDemoOrganization(m_service.domain());
    standin::seedDemoFiles(m_service.fileTree(), m_demo.organizationId);
    standin::seedDemoBoard(m_service.domain(), m_service.feedback(), m_service.quotas(), m_service.files(), m_demo);
    standin::seedDemoShowcase(m_service, m_demo);
    standin::seedDemoAgentInputs(m_service.domain(), m_service.agentInputs(), m_demo);

    // A group of its own, newest of all, with some history and a large file as its last message.
    auto &conversations = m_service.domain().conversations();
    m_senderId = m_demo.memberIds.value("wang");
    m_conversationId = conversations.addGroup(m_senderId, kConversationTitle,
                                              {m_senderId, m_demo.userId, m_demo.memberIds.value("chen")});
    // Each third message is the signed-in user's own: 66 of the 200, the other 134 come from the
    // colleague.
    for (int index = 1; index <= kHistoryMessages; ++index)
        conversations.post(m_conversationId, index % 3 ? m_senderId : m_demo.userId, "text",
                           {{"text", QString("第 %1 条：会议改到周四上午十点，地点不变。").arg(index)}});
    // Stored before the message that names it. The version 1 here returns in the message, in
    // curl's address and in the cache path that measureDownload() watches, so the four must change
    // together.
    m_service.files().put(kFileId, 1, randomBytes(kDownloadBytes),
                          {{"conversation_id", m_conversationId}, {"name", kFileName}});
    conversations.post(m_conversationId, m_senderId, "file",
                       {{"file_id", kFileId}, {"file_version", 1}, {"name", kFileName}, {"size", kDownloadBytes}});
}

// Each step leaves something for the next: the stored session lets the program start signed in,
// locate() finds the places to click, and measureStarts() sets the memory baseline. A step that
// cannot be carried out throws and ends the run before the table.
int ProgramBench::run()
{
    storeSession();
    locate();
    measureStarts();
    measureSignedIn();

    std::printf("\n%-40s %-30s %-22s %-30s %s\n", "work", "figure", "baseline", "target", "");
    for (const Row &row : m_rows) {
        std::printf("%-40s %-30s %-22s %-30s %s\n", qPrintable(row.work), qPrintable(row.figure),
                    qPrintable(row.baseline), qPrintable(row.target), row.held ? "held" : "missed");
    }
    // A missed target shows only in the table; the exit code stays 0.
    return 0;
}

QProcessEnvironment ProgramBench::programEnvironment(bool accessible)
{
    auto environment = test::programEnvironment(m_profile, m_service.server().caFile());
    // Set for the baseline window as well, since ProgramLaunch waits for the mark on standard
    // error in both cases.
    environment.insert(engine::kFirstFrameMarkVariable, "1");
    // Asked for only by locate(), so that the cost of serving a screen reader stays out of the
    // measured runs.
    if (accessible)
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return environment;
}

// Writes the demo administrator's session into the desktop's keyring, as signing in leaves it.
void ProgramBench::storeSession()
{
    QProcess store;
    store.setProcessEnvironment(programEnvironment(false));
    store.setProcessChannelMode(QProcess::ForwardedChannels);
    store.start(test::buildPath("tests/store-session"));
    const auto session = OrderedJson{{"server", m_service.address()},
                                     {"token", m_service.domain().directory().issueToken(m_demo.userId)}};
    // The helper reads the session as one line from its standard input. QProcess holds the bytes
    // until the child runs, and closing the channel then gives the child its end of file.
    store.write(session.bytes() + "\n");
    store.closeWriteChannel();
    turnUntil([&] { return store.state() == QProcess::NotRunning; }, kStepLimit);
    if (store.exitCode() != 0)
        throw std::runtime_error("the session could not be stored");
}

// Asks xdotool again and again until a visible window has exactly this title, and takes the first
// id if several lines come back. Some callers drop the id and use the call only to wait for the
// window.
QString ProgramBench::mainWindow() const
{
    QString window;
    turnUntil(
        [&] {
            window = test::xdotool({"search", "--onlyvisible", "--name", "^维岚$"}).section('\n', 0, 0);
            return !window.isEmpty();
        },
        kStepLimit);
    if (window.isEmpty())
        throw std::runtime_error("the program's window never showed");
    return window;
}

void ProgramBench::click(QPoint point)
{
    // With --sync xdotool waits for the pointer to arrive before it presses the button, so the
    // click cannot land at the old place.
    test::xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

qsizetype ProgramBench::requestsTo(const QByteArray &method, const QByteArray &path)
{
    return m_service.server().logged(method, path).size();
}

void ProgramBench::report(Row row)
{
    std::printf("%s: %s (baseline %s; target %s) %s\n", qPrintable(row.work), qPrintable(row.figure),
                qPrintable(row.baseline), qPrintable(row.target), row.held ? "held" : "missed");
    // Shows each result as it comes, even when the output goes to a file or a pipe; the whole run
    // takes minutes.
    std::fflush(stdout);
    m_rows.append(std::move(row));
}

// The window and the program start in turn, so that both meet the same load of the machine.
void ProgramBench::measureStarts()
{
    QList<double> baselineStarts;
    QList<double> programStarts;
    QList<qint64> baselineResident;
    // The inner block ends the window, by ProgramLaunch's destructor, before the program starts,
    // so the two never run side by side.
    for (int run = 0; run < kStarts; ++run) {
        {
            ProgramLaunch window(test::buildPath("bench/baseline_window"), programEnvironment(false));
            baselineStarts.append(inMilliseconds(window.untilFirstFrame()));
            turnFor(kAfterStart);
            // Read after the same pause that measureSignedIn() grants the program, so that work
            // just after the first frame is over.
            baselineResident.append(window.probe().residentBytes());
        }
        ProgramLaunch program(test::buildPath("dravik"), programEnvironment(false));
        programStarts.append(inMilliseconds(program.untilFirstFrame()));
        turnFor(kAfterStart);
    }
    m_baselineResident = median(baselineResident);
    const double baseline = median(baselineStarts);
    const double start = median(programStarts);
    // Both sides are medians, so one slow start does not decide: with a baseline of 150 ms, up to
    // 300 ms is held.
    report({.work = "start to first painted frame",
            .figure = QString("%1 ms").arg(start, 0, 'f', 1),
            .baseline = QString("%1 ms").arg(baseline, 0, 'f', 1),
            .target = "at most 2 × baseline",
            .held = start <= 2 * baseline});
}

// The centre of the element once it has stayed in one place for a while, as lists settle after they fill.
QPoint settledPlace(const std::function<std::optional<test::AccessibleElement>()> &find, const char *what)
{
    // The place seen at the previous look. With nothing at the first look, then A, B and B, the
    // fourth look settles it.
    std::optional<QRect> last;
    const auto settled = [&] {
        const auto element = find();
        // An element without any area counts as not found, as there is no point in it to click.
        const std::optional<QRect> place =
            element && !element->extents.isEmpty() ? std::optional(element->extents) : std::nullopt;
        // Two looks that both found nothing are equal as well, so a place must be present for them
        // to count.
        const bool same = place && place == last;
        last = place;
        return same;
    };
    if (!turnUntil(
            [&] {
                // The pause sits inside the condition, so it spaces the looks and also comes
                // before the first one.
                turnFor(kSettlingCheck);
                return settled();
            },
            kStepLimit))
        throw std::runtime_error(std::string(what) + " never settled on the screen");
    // Surely set here: the wait succeeds only after a look that found a place.
    return last->center();
}

// Finds where the group's row and its file are on the screen, as a screen reader sees them, so that the runs that
// are measured can click there without being read.
void ProgramBench::locate()
{
    // A launch of its own, killed when this method returns, because accessibility is switched on
    // in it.
    ProgramLaunch program(test::buildPath("dravik"), programEnvironment(true));
    program.untilFirstFrame();
    mainWindow();
    const test::ScreenReader reader("dravik");
    m_conversationRow =
        settledPlace([&] { return reader.findNamed(kConversationTitle, "list item"); }, "the group's row");
    // The file's bubble appears only in the opened group, so the row has to be found and clicked
    // first.
    click(m_conversationRow);
    m_fileBubble = settledPlace([&] { return reader.findNamed(kFileName); }, "the file message");
}

// One launch goes through four measurements in a fixed order. Memory and idle time need the chat
// open and nothing else going on, and the download needs the file's bubble where locate() saw it.
void ProgramBench::measureSignedIn()
{
    ProgramLaunch program(test::buildPath("dravik"), programEnvironment(false));
    program.untilFirstFrame();
    mainWindow();
    turnFor(kAfterStart);
    const QByteArray messages = "/v1/conversations/" + m_conversationId.toUtf8() + "/messages";
    // The log may already hold requests from the run in locate(), which opened the same group, so
    // only a rise above this count shows that the click worked.
    const qsizetype before = requestsTo("GET", messages);
    // A list still settling on a busy machine may take the first click elsewhere.
    const auto opened = [&] { return requestsTo("GET", messages) > before; };
    click(m_conversationRow);
    if (!turnUntil(opened, kClickPatience)) {
        // Clicked again only after ten seconds without a request; the second wait is the full step
        // limit and its failure ends the run.
        click(m_conversationRow);
        if (!turnUntil(opened, kStepLimit))
            throw std::runtime_error("the group did not open");
    }
    turnFor(kAfterOpening);

    const qint64 resident = program.probe().residentBytes();
    report({.work = "resident memory, signed in with a chat open",
            .figure = QString("%1 MiB").arg(inMebibytes(resident), 0, 'f', 1),
            .baseline = QString("%1 MiB").arg(inMebibytes(m_baselineResident), 0, 'f', 1),
            .target = "at most 2.5 × baseline",
            .held = double(resident) <= 2.5 * double(m_baselineResident)});

    // The probe gives the total since the process started, so the idle share is the difference of
    // two readings.
    const auto busyBefore = program.probe().processorTime();
    const auto idleStart = std::chrono::steady_clock::now();
    turnFor(kIdleSpan);
    const auto busy = program.probe().processorTime() - busyBefore;
    // The real span is used, since the pause may overrun: 80 ms busy in 20,000 ms is 0.40 % and
    // held, while 100 ms is 0.50 % and missed.
    const auto span = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - idleStart);
    const double percent = 100.0 * double(busy.count()) / double(span.count());
    report({.work = "idle CPU, signed in",
            .figure = QString("%1 % of a core").arg(percent, 0, 'f', 2),
            .baseline = QString("%1 ms in %2 s").arg(busy.count()).arg(span.count() / 1000),
            .target = "under 0.5 %",
            .held = percent < 0.5});

    measureDownload(program);
    // Last, because its messages go into the same group and would push the file's bubble away from
    // the place that is clicked.
    measureIncoming(program);
}

void ProgramBench::measureDownload(ProgramLaunch &program)
{
    // The yardstick: curl to a file, then sha256sum of it.
    const QString copy = m_profile.filePath("curl-copy");
    const QString url = m_service.address() + "/v1/files/" + kFileId + "/content?version=1";
    const QString token = m_service.domain().directory().issueToken(m_demo.userId);
    const auto curlStart = std::chrono::steady_clock::now();
    QProcess curl;
    // The word after the script becomes $0 and the values $1 to $4, so none of them needs quoting
    // inside the script. With && the exit code covers both the transfer and the hashing.
    curl.start("sh", {"-c",
                      "curl --fail --silent --show-error --cacert \"$1\" -H \"Authorization: Bearer $2\" -o \"$3\" "
                      "\"$4\" && sha256sum \"$3\" >/dev/null",
                      "curl-sha256sum", m_service.server().caFile(), token, copy, url});
    turnUntil([&] { return curl.state() == QProcess::NotRunning; }, kDownloadLimit);
    if (curl.exitCode() != 0 || QFileInfo(copy).size() != kDownloadBytes)
        throw std::runtime_error("curl could not fetch the file");
    const auto curlTime = std::chrono::steady_clock::now() - curlStart;
    QFile::remove(copy);

    // Nothing may lie at this path beforehand, or the wait below would end at once.
    const QString target = m_profile.filePath(QString("cache/dravik/attachments/%1/1/%2").arg(kFileId, kFileName));
    const auto probe = program.probe();
    const qint64 residentBefore = probe.residentBytes();
    // Without this the peak could stem from the program's start and hide or inflate what the
    // download added.
    probe.resetPeak();
    const auto start = std::chrono::steady_clock::now();
    click(m_fileBubble);
    // A file that does not exist has size 0, so the wait covers both its appearing and its growing
    // to the full size.
    if (!turnUntil([&] { return QFileInfo(target).size() == kDownloadBytes; }, kDownloadLimit))
        throw std::runtime_error("the program did not download the file");
    const auto time = std::chrono::steady_clock::now() - start;
    const qint64 growth = probe.peakResidentBytes() - residentBefore;
    QFile::remove(target);

    const double seconds = std::chrono::duration<double>(time).count();
    const double curlSeconds = std::chrono::duration<double>(curlTime).count();
    // Both limits must hold: if curl takes 4.00 s, the program may take 5.20 s, and its peak must
    // stay less than 32 MiB above the reading before the click.
    report({.work = "verified 1 GiB download",
            .figure = QString("%1 s, memory +%2 MiB").arg(seconds, 0, 'f', 2).arg(inMebibytes(growth), 0, 'f', 1),
            .baseline = QString("%1 s").arg(curlSeconds, 0, 'f', 2),
            .target = "at most 1.3 × baseline; under +32 MiB",
            .held = seconds <= 1.3 * curlSeconds && growth < 32_MiB});
}

void ProgramBench::measureIncoming(ProgramLaunch &program)
{
    // The window is looked up before it is minimised, as mainWindow() finds only visible ones.
    test::xdotool({"windowminimize", "--sync", mainWindow()});
    turnFor(kAfterStart);
    auto &conversations = m_service.domain().conversations();
    auto &events = m_service.domain().events();
    const QString member = m_demo.userId;
    qint64 level = 0;
    qint64 highest = 0;
    // The inner loop advances the count, so each pass here is one burst and one memory reading,
    // 100 in all.
    for (int sent = 0; sent < kIncoming;) {
        for (int index = 0; index < kIncomingBurst; ++index, ++sent)
            conversations.post(
                m_conversationId, m_senderId, "text",
                {{"text", QString("来信 %1：这个方案我看过了，第三部分的数据来源需要再确认。").arg(sent)}});
        // Waits until the program has acknowledged the newest event, so that memory is read with
        // the burst taken in and the backlog never exceeds one burst.
        if (!turnUntil([&] { return events.acknowledged(member) >= events.head(member); }, kStepLimit))
            throw std::runtime_error("the program stopped taking in messages");
        const qint64 resident = program.probe().residentBytes();
        if (sent == kIncomingLevelAt)
            level = resident;
        // Only the 80 readings after the level count towards the highest, from 10,500 messages to
        // 50,000.
        if (sent > kIncomingLevelAt)
            highest = std::max(highest, resident);
    }
    // With a level of 200 MiB, a highest of 215 MiB is a rise of 7.5 % and held. It can be
    // negative when memory falls, and a fall of more than 10 % counts as missed too.
    const double rise = 100.0 * double(highest - level) / double(level);
    report({.work = "50,000 incoming messages while hidden",
            .figure = QString("highest %1 MiB (%2%3 %)")
                          .arg(inMebibytes(highest), 0, 'f', 1)
                          .arg(rise >= 0 ? "+" : "")
                          .arg(rise, 0, 'f', 1),
            .baseline = QString("%1 MiB after 10,000").arg(inMebibytes(level), 0, 'f', 1),
            .target = "within 10 % of baseline",
            .held = std::abs(rise) <= 10.0});
}

} // namespace
} // namespace dravik::bench

int main(int argc, char **argv)
{
    // Must exist before the bench, whose processes and waits depend on Qt's event handling.
    QCoreApplication application(argc, argv);
    try {
        // Built inside the try, because seeding and the profile folder can already throw.
        dravik::bench::ProgramBench bench;
        return bench.run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "program_bench: %s\n", error.what());
        return 1;
    }
}
