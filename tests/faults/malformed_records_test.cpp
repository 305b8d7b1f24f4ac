// A valid sample of each message kind, event kind and list reply, with each of its keys in turn missing, null or of
// every other JSON type, driven through what consumes it: the content plan, the preview line, the message content
// widget and the store for messages, the state's event handler for events, and a whole refresh for list replies.
// Nothing may crash, throw out or hang; the sanitizers watch for the rest. Relay frames go through their reader in
// the same way.

#include "../ui/common/avatar_fixture.h"
#include "fuzz_target.h"
#include "support/wait.h"
#include "ui/chat/message_content.h"

#include "core/store/local_store.h"
#include "core/text/message_preview.h"
#include "support/service/http.h"

#include <QJsonArray>
#include <QVBoxLayout>

namespace dravik::test {

namespace {

// As wide as a chat column.
constexpr QSize kWindowSize{420, 480};

// A change reads as a path, such as "body.text missing", and names the case in the trace when
// something fails. The value is the whole sample rebuilt around that one change, not just the
// changed part.
struct Variant {
    QString change;
    QJsonValue value;
};

// What a key is set to in place of its own value; equal values are passed over.
const QList<QJsonValue> &strangeValues()
{
    // Built once and shared, as variants asks for the list again at each key and depth. One more
    // value here adds up to one variant for each key of each sample, which lengthens every test
    // below.
    static const QList<QJsonValue> values{
        QJsonValue::Null,
        true,
        false,
        0,
        -1,
        12.5,
        3e9,
        -1e300,
        1e300,
        "",
        "x",
        "2026-13-45T99:00:00Z",
        QJsonArray{},
        QJsonArray{1},
        QJsonObject{},
    };
    return values;
}

QString shown(const QJsonValue &value)
{
    // The value goes to the writer inside an array, and cutting the first and last character takes
    // the brackets off again: ["x"] is left as "x", quotes included. This relies on the writer
    // putting nothing outside the brackets.
    return QString::fromUtf8(json::write(QJsonArray{value})).mid(1).chopped(1);
}

// Every variant of the value with one key or item of it, at any depth, missing or changed. The first item of a
// list stands for all of them.
QList<Variant> variants(const QJsonValue &value)
{
    // The unchanged value is never among the results. A scalar, null, an empty list or an empty
    // object yields nothing, which is what ends the recursion. {"a":true} yields fifteen entries:
    // one with the key missing and fourteen replacements, since true itself is passed over.
    QList<Variant> found;
    // Objects and lists share this step. The two callbacks rebuild the enclosing container,
    // without the key or with another value in its place, so nothing here depends on which of the
    // two it is; key serves only as a label.
    const auto vary = [&found](const QString &key, const QJsonValue &inner, const auto &without, const auto &with) {
        found.append({key + " missing", without()});
        for (const auto &strange : strangeValues()) {
            // A key may already hold one of these values, as "expired" holds false in the message
            // sample. Without the test the valid record would be listed as a change.
            if (strange != inner)
                found.append({key + " = " + shown(strange), with(strange)});
        }
        // The inner variants are complete inner values, so each has to be put back into its
        // container. For {"body":{"text":"hi"}} the inner "text missing" is {}, which becomes
        // "body.text missing" with the value {"body":{}}.
        for (const auto &deeper : variants(inner))
            found.append({key + "." + deeper.change, with(deeper.value)});
    };
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QString &key : object.keys()) {
            // Each call starts from a new copy of the object, so changes do not add up. Capturing
            // by reference is enough because vary calls both lambdas before it returns and keeps
            // neither.
            const auto without = [&] {
                QJsonObject changed = object;
                changed.remove(key);
                return changed;
            };
            const auto with = [&](const QJsonValue &replacement) {
                QJsonObject changed = object;
                changed.insert(key, replacement);
                return changed;
            };
            vary(key, object.value(key), without, with);
        }
    } else if (value.isArray() && !value.toArray().isEmpty()) {
        // An empty list does not get here, so removeFirst and replace have an item to work on. The
        // items after the first stay as they are in each variant.
        const QJsonArray array = value.toArray();
        const auto without = [&] {
            QJsonArray changed = array;
            changed.removeFirst();
            return changed;
        };
        const auto with = [&](const QJsonValue &replacement) {
            QJsonArray changed = array;
            changed.replace(0, replacement);
            return changed;
        };
        // Joined to the keys around it, the label gives paths such as "items.[0].id missing".
        vary("[0]", array.first(), without, with);
    }
    return found;
}

QJsonObject parsed(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// The body is the JSON text of the "body" key alone; message() parses it and puts the envelope
// around it.
struct MessageSample {
    const char *kind;
    const char *body;
};

// A kind is listed twice where its body has two shapes: a card with actions or with a merged
// forward, and secure_input under protocol versions 1 and 2. Only keys present in a sample can be
// broken, so a new key of a body has to be added here to be covered.
const MessageSample kMessageSamples[] = {
    {"text", R"({"text":"你好"})"},
    {"markdown", R"({"text":"**粗体** [链接](https://example.org) `代码`"})"},
    {"secret", R"({"text":"hunter2"})"},
    {"image", R"({"file_id":"f1","file_version":1,"name":"a.jpg","width":640,"height":480,"caption":"图"})"},
    {"video", R"({"file_id":"v1","file_version":1,"name":"v.mp4","width":1920,"height":1080,"duration_ms":5000})"},
    {"file", R"({"file_id":"f2","file_version":2,"name":"报告.pdf","size":1024,"mime_type":"application/pdf"})"},
    {"voice", R"({"file_id":"a1","file_version":1,"duration_ms":3000})"},
    {"card", R"({"version":1,"title":"请确认","text":"内容","status":"open",)"
             R"("actions":[{"id":"ok","label":"好","kind":"reply","value":"1"}]})"},
    {"card", R"({"version":1,"title":"聊天记录","merged_forward":{"version":1,"entries":[)"
             R"({"kind":"text","body":{"text":"嗨"},"sender_name":"林","created_at":"2026-12-01T08:00:00Z"}]}})"},
    {"call_record", R"({"text":"通话 1 分钟","mode":"audio","duration_ms":60000})"},
    {"secure_input", R"({"request_id":"s1","protocol_version":1,"title":"部署密钥"})"},
    {"secure_input", R"({"request_id":"s2","protocol_version":2,"title":"登录邮箱"})"},
    {"authorization_request", R"({"request_id":"r1","title":"读取邮件"})"},
    {"assignment_approval", R"({"assignment_id":"as1"})"},
};

} // namespace

// Within one test the samples share a signed-in state and a window that are not reset between
// them, so a later sample also meets what the earlier ones left behind.
class MalformedRecords : public AvatarFixture {
protected:
    void SetUp() override
    {
        signIn();
        m_window = std::make_unique<QWidget>();
        // Giving the layout its parent installs it on the window, which then owns it. Content
        // added later is thereby parented to a window that is already shown, and so becomes
        // visible itself.
        new QVBoxLayout(m_window.get());
        m_window->resize(kWindowSize);
        m_window->show();
    }

    QJsonObject message(const char *kind, const char *body) const
    {
        // The envelope is filled in so that its own keys are broken as well as those of the body.
        // The id is m1 for each kind, so the variants all speak of the same message unless the id
        // is the key that was changed.
        return {{"id", "m1"},
                {"conversation_id", m_directId},
                {"seq", 1},
                {"kind", kind},
                {"sender_id", m_bobId},
                {"sender_name", "周明"},
                {"sender_kind", "human"},
                {"created_at", "2026-12-29T08:00:00Z"},
                {"client_message_id", "c-1"},
                {"expired", false},
                {"forwarded_from", QJsonObject{{"sender_name", "林"}, {"created_at", "2026-12-28T08:00:00Z"}}},
                {"body", parsed(body)}};
    }

    // Shows the message, then changes the same widget to the next one in place, as a row does.
    void showMessage(MessageContent *&content, const MessageRecord &record)
    {
        (void)planContent(
            record, {.hasLocalCopy = [](const QString &, qint64) { return false; }, .canOpenMergedForward = true});
        (void)messagePreview(record);
        MessageContentOptions options{
            .appState = &state(), .conversationId = m_directId, .message = record, .clipboard = m_platform.clipboard};
        // The pointer is taken by reference: a null one is replaced by a new widget, which the
        // caller must delete before dropping the pointer, and any other is updated in place.
        if (content) {
            content->setOptions(std::move(options));
        } else {
            content = new MessageContent(std::move(options));
            m_window->layout()->addWidget(content);
        }
        (void)content->accessibleText();
        // Qt shows a child added to a visible window only once events are processed, so the record
        // has to stay in place until then to be really laid out.
        settle();
    }

    void applyEvents(const QList<QJsonObject> &events)
    {
        // Each event is a batch of its own, so a refused one does not take the rest of the list
        // with it.
        for (const auto &event : events)
            state().onPersistedEvents({EventRecord(event)});
        settle();
        // An event can set off a refresh. Waiting for its end keeps its requests from running into
        // the next sample.
        waitUntil([&] { return !state().refreshRunning(); });
    }

    // The first record of the list as the service gives it, or one made here where the list is empty.
    QJsonObject sampleOf(const char *list)
    {
        // This asks the service itself, so a test that replaces the route of a list must call it
        // first, or it gets the replaced answer back.
        const auto items = wait(state().api()->request("GET", ApiPath(list))).value("items").toArray();
        if (!items.isEmpty())
            return items.first().toObject();
        if (qstrcmp(list, "calls") == 0)
            return {{"id", "call1"},
                    {"conversation_id", m_directId},
                    {"caller_id", m_bobId},
                    {"callee_id", m_aliceId},
                    {"mode", "video"},
                    {"state", "ringing"},
                    {"expires_at", "2026-12-29T09:00:00Z"}};
        if (qstrcmp(list, "tasks") == 0)
            return {{"id", "t1"},
                    {"title", "整理周报"},
                    {"status", "running"},
                    {"agent_id", m_agentId},
                    {"conversation_id", m_directId},
                    {"summary", "进行中"},
                    {"step", "读取"},
                    {"progress", 40},
                    {"result_file_ids", QJsonArray{"f1"}},
                    {"updated_at", "2026-12-29T08:00:00Z"}};
        if (qstrcmp(list, "departments") == 0)
            return {{"id", "d1"}, {"name", "研发部"}, {"parent_id", "d0"}};
        // The macro marks the test as failed but does not leave the function, hence the empty
        // object after it. A list with neither records nor a sample is thus reported instead of
        // passing with nothing to break.
        ADD_FAILURE() << "no sample for " << list;
        return {};
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(MalformedRecords, EachMessageKindIsShownPreviewedAndStored)
{
    for (const auto &sample : kMessageSamples) {
        SCOPED_TRACE(sample.kind);
        const QJsonObject valid = message(sample.kind, sample.body);
        MessageContent *content = nullptr;
        QList<MessageRecord> records;
        QList<QJsonObject> events;
        for (const auto &variant : variants(valid)) {
            SCOPED_TRACE(variant.change.toStdString());
            const MessageRecord record(variant.value.toObject());
            showMessage(content, record);
            // Each variant is shown twice: first set on the widget left by the variant before it,
            // then, after this delete, in a newly built one. That second widget stays for the next
            // variant to change in place. Only the first variant of a sample is built new both
            // times.
            delete std::exchange(content, nullptr);
            showMessage(content, record);
            records.append(record);
            // The event around the message is kept valid, so the message is the one broken part;
            // the next test breaks the events themselves.
            events.append(
                {{"id", 1}, {"type", "message.created"}, {"conversation_id", m_directId}, {"data", record.json()}});
        }
        // The widget of the last variant is still in the layout. Left there, it would stand beside
        // those of the next sample with no pointer to it.
        delete content;
        try {
            // The whole list is saved in one call. Only an Error is accepted as a refusal; an
            // exception of another type leaves the test body and fails it.
            wait(state().store()->saveMessages(records));
        } catch (const Error &) {
            // A record without what the store keys it by is refused; refusing is sound.
        }
        applyEvents(events);
    }
}

TEST_F(MalformedRecords, EachEventKindReachesTheState)
{
    const QJsonObject conversation = sampleOf("conversations");
    const QJsonObject member = domain().directory().member(m_bobId);
    const QJsonObject call = sampleOf("calls");
    // These are varied as whole events, so the id, the type and the conversation id are broken in
    // turn along with the data.
    const QList<QJsonObject> samples{
        {{"id", 1},
         {"type", "message.created"},
         {"conversation_id", m_directId},
         {"data", message("text", R"({"text":"你好"})")}},
        {{"id", 2},
         {"type", "authorization.requested"},
         {"conversation_id", m_directId},
         {"data", message("authorization_request", R"({"request_id":"r1"})")}},
        {{"id", 3},
         {"type", "call.recorded"},
         {"conversation_id", m_directId},
         {"data", message("call_record", R"({"text":"通话"})")}},
        {{"id", 4}, {"type", "conversation.updated"}, {"conversation_id", m_directId}, {"data", conversation}},
        {{"id", 5},
         {"type", "conversation.deleted"},
         {"conversation_id", m_directId},
         {"data", QJsonObject{{"id", m_directId}}}},
        {{"id", 6}, {"type", "member.updated"}, {"data", member}},
        {{"id", 7}, {"type", "member.deleted"}, {"data", QJsonObject{{"id", m_bobId}}}},
        {{"id", 8}, {"type", "department.updated"}, {"data", QJsonObject{{"id", "d1"}}}},
        {{"id", 9}, {"type", "call.updated"}, {"conversation_id", m_directId}, {"data", call}},
    };
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.value("type").toString().toStdString());
        QList<QJsonObject> events;
        for (const auto &variant : variants(sample))
            events.append(variant.value.toObject());
        applyEvents(events);
    }
}

TEST_F(MalformedRecords, EachListReplyGoesThroughARefresh)
{
    for (const char *list : {"conversations", "members", "departments", "tasks", "calls", "organizations"}) {
        SCOPED_TRACE(list);
        // The genuine reply is fetched before its route is replaced below, and keeps its other
        // keys. Its items are cut down to one sample, because variants looks into the first item
        // alone and would find nothing inside an empty list.
        QJsonObject reply = wait(state().api()->request("GET", ApiPath(list)));
        reply.insert("items", QJsonArray{sampleOf(list)});
        for (const auto &variant : variants(reply)) {
            SCOPED_TRACE(variant.change.toStdString());
            const QJsonObject answer = variant.value.toObject();
            // The handler is called after this statement, during the refresh, and stays registered
            // when the iteration ends, so it holds its own copy of the answer.
            server().route("GET", QString("/v1/") + list,
                           [answer](const standin::HttpRequest &) { return standin::HttpResponse::json(answer); });
            (void)wait(settled(state().refresh()));
            (void)wait(settled(state().loadDepartments()));
        }
    }
}

TEST(MalformedRelayFrames, EachFrameKindGoesThroughTheReader)
{
    // The target takes bytes, so each variant is written back to text and passes through parsing
    // too. No state or window is needed, hence a plain TEST.
    const auto relay = fuzz::targets().at("relay_frames");
    const char *samples[] = {
        R"({"type":"page","device_id":"d1","conversation_id":"c1","has_more":true,"items":[)"
        R"({"id":"m1","conversation_id":"c1","seq":1,"kind":"image","sender_id":"u1",)"
        R"("body":{"file_id":"f1","file_version":1,"name":"a.jpg","width":4,"height":3}}]})",
        R"({"type":"file_chunk","device_id":"d1","conversation_id":"c1","file_id":"f1","version":1,)"
        R"("variant":"original","offset":0,"size":3,"bytes":"YWJj"})",
        R"({"type":"request","request_id":"r9","device_id":"d2","conversation_id":"c1","after_seq":0})",
        R"({"type":"file_request","request_id":"r8","device_id":"d2","conversation_id":"c1","file_id":"f1",)"
        R"("version":1,"variant":"preview","offset":0})",
        R"({"type":"error","request_id":"r7","code":"file_not_cached"})",
        R"({"type":"ping"})",
    };
    // The number of variants follows the depth of a frame: {"type":"ping"} gives sixteen, one
    // without its type and fifteen with a strange one, while the page frame is also broken inside
    // its first item and that item's body.
    for (const char *sample : samples) {
        for (const auto &variant : variants(parsed(sample))) {
            SCOPED_TRACE(variant.change.toStdString());
            relay(json::write(variant.value.toObject()));
        }
    }
}

} // namespace dravik::test
