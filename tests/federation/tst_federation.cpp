// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: 2026 The libkzelvaworkarea developers
//
// Two "machines" (two cirrads, each with its own socket and state) joined by
// a real mosquitto on loopback: what a shell on one sees of the other, the
// broker's refusals of another user, bad records from the broker, and the
// broker or a cirrad going away.
#include "kcirradprocess.h"
#include "kcirratestshell.h"
#include "kcirrafederationrecord.h"
#include "kcirramqttclient.h"
#include "kmosquittoprocess.h"

#include <kcirracodec.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

using namespace qoz::cirra;

namespace {

constexpr int kRemoteMs = 20000;
// File bytes move at this rate (bytes a second), so a test can act while a transfer runs.
constexpr int kRate = 4 * 1024 * 1024;

// A file of `size` bytes that no shift of a chunk leaves equal.
QString writeFile(const QTemporaryDir &dir, const QString &name, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == size ? file.fileName() : QString();
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

int taskState(const QJsonObject &notice)
{
    return notice.value(QStringLiteral("state")).toInt(-1);
}

std::string compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// One shell of Alice's device, speaking to its machine's cirrad over SoftBus as well.
class Shell : public KCirraTestShell
{
public:
    Shell(const QString &socket, const std::string &device)
        : KCirraTestShell(socket, "alice", device, "tst_federation")
    {
    }
    // A keyed SoftBus request ("send") of (ability, action) carrying `data`.
    bool send(int ability, int action, const QString &data)
    {
        const QJsonObject content{{QStringLiteral("cobId"), QStringLiteral("0")},
                                  {QStringLiteral("operation"), QJsonObject{{QStringLiteral("ability"), ability},
                                                                            {QStringLiteral("action"), action}}},
                                  {QStringLiteral("data"), data}};
        return call("requestSoftBusCommunicator", {{"__method__", "send"}, {"content", compact(content)}}) == 0;
    }
    // The data of the result event of send().
    QJsonObject softBus(int ability, int action, const QJsonObject &data)
    {
        QJsonObject event;
        return send(ability, action, QString::fromStdString(compact(data))) && nextEvent(QStringLiteral("send"), &event)
                   ? parse(event)
                   : QJsonObject();
    }
    bool listen(int ability, int action)
    {
        const QJsonObject op{{QStringLiteral("ability"), ability}, {QStringLiteral("action"), action}};
        return call("requestSoftBusCommunicator", {{"__method__", "listenMessage"}, {"operation", compact(op)}}) == 0;
    }
    // The next notice of a listen: its data, a JSON array.
    QJsonArray notice(int timeoutMs = kRemoteMs)
    {
        QJsonObject event;
        if (!nextEvent(QStringLiteral("listenMessage"), &event, timeoutMs))
            return {};
        return QJsonDocument::fromJson(returned(event).value(QStringLiteral("data")).toString().toUtf8()).array();
    }
    // The next notice of a listen or a keyed request ("send") that `pass` lets through.
    QJsonObject nextData(const QString &method, const std::function<bool(const QJsonObject &)> &pass)
    {
        QJsonObject event;
        while (nextEvent(method, &event, kRemoteMs)) {
            if (pass(parse(event)))
                return parse(event);
        }
        return {};
    }
    // (5, action) on the file tasks of an owner id: 1 their notices reach this shell, 3 resume, 4 pause.
    bool fileTasks(const std::string &ownerId, int action = 1)
    {
        return send(5, action, QString::fromStdString(ownerId));
    }

private:
    static QJsonObject parse(const QJsonObject &event)
    {
        return QJsonDocument::fromJson(returned(event).value(QStringLiteral("data")).toString().toUtf8()).object();
    }
    // An event's "__return__": the content object as cirrad sends it.
    static QJsonObject returned(const QJsonObject &event) { return event.value(QStringLiteral("__return__")).toObject(); }
    bool nextEvent(const QString &method, QJsonObject *event, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray text;
        while (nextBroadcast("act=broadcast&force=true&SoftBusEvent=", &text,
                             int(qMax<qint64>(1, deadline.remainingTime())))) {
            // The content's data travels beside the event.
            const QList<QByteArray> parts = text.split('&');
            *event = QJsonDocument::fromJson(QByteArray::fromBase64(parts.first())).object();
            if (parts.size() > 1 && parts.at(1).startsWith("SoftBusData=")) {
                QJsonObject returned = event->value(QStringLiteral("__return__")).toObject();
                returned.insert(QStringLiteral("data"), QString::fromUtf8(QByteArray::fromBase64(parts.at(1).mid(12))));
                event->insert(QStringLiteral("__return__"), returned);
            }
            if (event->value(QStringLiteral("__method__")).toString() == method)
                return true;
        }
        return false;
    }
};

// Alice's broker account, in a file of mode 0600 in the cirrad's config folder.
bool writeCredentials(KCirradProcess &cirrad)
{
    return KMosquittoProcess::writeCredentials(cirrad.stateDir(), QStringLiteral("alice"), QStringLiteral("secret-a"));
}

// A raw broker client of the test, with any account.
class RawClient
{
public:
    RawClient(int port, const QString &user, const QString &password)
    {
        KCirraMqttClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = port;
        o.userName = user;
        o.password = password;
        o.clientId = QStringLiteral("tst-") + user;
        client = new KCirraMqttClient(o);
        client->start();
    }
    ~RawClient() { delete client; }
    bool waitConnected()
    {
        QSignalSpy spy(client, &KCirraMqttClient::connected);
        return client->isConnected() || spy.wait(5000);
    }
    KCirraMqttClient *client;
};

} // namespace

class tst_Federation : public QObject
{
    Q_OBJECT
    enum Fault {
        SenderKilled,
        ReceiverKilled,
        BrokerRestarted
    };
private Q_SLOTS:
    void records_data();
    void records();
    void init();
    void cleanup();
    void acrossMachines_data();
    void acrossMachines();
    void otherUserRefused();
    void badBrokerInput_data();
    void badBrokerInput();
    void brokerRestartAndKill();
    void brokenTransfer_data();
    void brokenTransfer();
    void unusableSettings_data();
    void unusableSettings();
    void tlsBroker_data();
    void tlsBroker();

private:
    bool startMachine(KCirradProcess &cirrad, const QString &name);
    QJsonObject federation(KCirradProcess &cirrad);

    QTemporaryDir m_sockets;
    std::unique_ptr<KMosquittoProcess> m_broker;
    std::unique_ptr<KCirradProcess> m_a;
    std::unique_ptr<KCirradProcess> m_b;
    std::unique_ptr<Shell> m_shellA;
    std::unique_ptr<Shell> m_shellB;
};

void tst_Federation::records_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    const QByteArray presence =
        R"({"v":1,"user":"alice","instance":"i1","online":true,"devices":[{"device_id":"d1","device_name":"Desk","online":true}]})";
    const auto row = [](const char *name, const char *topic, const QByteArray &payload, bool accepted) {
        QTest::newRow(name) << QString::fromLatin1(topic) << payload << accepted;
    };
    const char *p = "kz/alice/presence/i1";
    const auto edited = [&](const char *from, const char *to) { return QByteArray(presence).replace(from, to); };
    row("presence", p, presence, true);
    row("cleared presence", p, QByteArray(), true);
    row("not JSON", p, "online!", false);
    row("too large", p, QByteArray(KCirraFederationRecord::kMaxPayload + 1, ' '), false);
    row("other version", p, edited("\"v\":1", "\"v\":2"), false);
    row("topic of another user", "kz/carol/presence/i1", presence, false);
    row("payload names another user", p, edited("\"user\":\"alice\"", "\"user\":\"carol\""), false);
    row("unsafe device id", p, edited("\"d1\"", "\"../d1\""), false);
    row("device name with a newline", p, edited("Desk", "De\\nsk"), false);
    row("documents that are not flat texts", p,
        edited("\"online\":true}]", "\"online\":true,\"tags\":[{\"uuid\":{}}]}]"), false);
    row("message from another user", "kz/alice/msg/i1",
        R"({"v":1,"user":"alice","id":"m1","to":"d1","message":{"from":{"user_id":"carol"}}})", false);
    row("unknown kind", "kz/alice/files/i1", presence, false);
    row("message", "kz/alice/msg/i1", R"({"v":1,"user":"alice","id":"m1","to":"d1","message":{"content":"hi"}})", true);
    row("message without id", "kz/alice/msg/i1", R"({"v":1,"user":"alice","to":"d1","message":{}})", false);
    row("rename", "kz/alice/cmd/i1", R"({"v":1,"user":"alice","id":"c1","op":"rename","device":"d1","name":"New"})",
        true);
    row("unknown command", "kz/alice/cmd/i1", R"({"v":1,"user":"alice","id":"c1","op":"delete","device":"d1"})", false);
    const QByteArray chunk = R"({"v":1,"user":"alice","from":"i2","xfer":"x1","op":"chunk","seq":0})";
    const char *d = "kz/alice/data/i1";
    row("chunk", d, chunk + QByteArray("\n\x00\n raw", 7), true);
    row("chunk with a negative number", d, QByteArray(chunk).replace("\"seq\":0", "\"seq\":-1") + "\nraw", false);
    row("bytes after an ack", d, QByteArray(chunk).replace("chunk", "ack") + "\nraw", false);
    row("open without a name", d, R"({"v":1,"user":"alice","from":"i2","xfer":"x1","op":"open","to":"d1","size":5})",
        false);
    row("unsafe transfer id", d, QByteArray(chunk).replace("x1", "../x1"), false);
    row("end with a short hash", d, R"({"v":1,"user":"alice","from":"i2","xfer":"x1","op":"end","sha256":"ab"})",
        false);
    row("pause", d, QByteArray(chunk).replace("\"op\":\"chunk\",\"seq\"", "\"op\":\"pause\",\"n\""), true);
}

void tst_Federation::records()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    KCirraFederationRecord::Received r;
    QString why;
    QCOMPARE(KCirraFederationRecord::read(QStringLiteral("alice"), topic, payload, &r, &why), accepted);
    QCOMPARE(why.isEmpty(), accepted);
}

bool tst_Federation::startMachine(KCirradProcess &cirrad, const QString &name)
{
    if (!writeCredentials(cirrad))
        return false;
    cirrad.setSocketPath(m_sockets.filePath(name));
    QString error;
    const bool ok = cirrad.start(
        {QStringLiteral("--broker"), m_broker->url(), QStringLiteral("--broker-keepalive"), QStringLiteral("5")},
        &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

QJsonObject tst_Federation::federation(KCirradProcess &cirrad)
{
    CirraIpcResult result;
    cirrad.control(QStringLiteral("federation"), {}, &result);
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.resultString)).object();
}

void tst_Federation::init()
{
    auto explain = qScopeGuard([this] {
        if (QTest::currentTestFailed() && m_a && m_b)
            qWarning("machine A:\n%s\nmachine B:\n%s\nbroker:\n%s", m_a->output().constData(),
                     m_b->output().constData(), qPrintable(m_broker->log().right(2000)));
    });
    // A broker of its own per test: no retained record of an earlier test's instances.
    m_broker = std::make_unique<KMosquittoProcess>();
    m_broker->addUser(QStringLiteral("alice"), QStringLiteral("secret-a"));
    m_broker->addUser(QStringLiteral("carol"), QStringLiteral("secret-c"));
    QString error;
    QVERIFY2(m_broker->start(&error), qPrintable(error));
    // Slowed where the test acts while the bytes move; elsewhere at full speed.
    if (QByteArray(QTest::currentTestFunction()) == "brokenTransfer"
        || QByteArray(QTest::currentDataTag()).startsWith("paused"))
        qputenv("KZELVA_RELAY_RATE", QByteArray::number(kRate));
    else
        qunsetenv("KZELVA_RELAY_RATE");
    m_a = std::make_unique<KCirradProcess>();
    m_b = std::make_unique<KCirradProcess>();
    QVERIFY(startMachine(*m_a, QStringLiteral("a.sock")));
    QVERIFY(startMachine(*m_b, QStringLiteral("b.sock")));
    m_shellA = std::make_unique<Shell>(m_a->socketPath(), "devA");
    m_shellB = std::make_unique<Shell>(m_b->socketPath(), "devB");
    QVERIFY(m_shellA->isOpen() && m_shellB->isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(m_shellB->status(QStringLiteral("devA")) + m_shellA->status(QStringLiteral("devB")), 2,
                              kRemoteMs);
}

void tst_Federation::cleanup()
{
    m_shellA.reset();
    m_shellB.reset();
    m_a.reset();
    m_b.reset();
    m_broker.reset();
}

void tst_Federation::acrossMachines_data()
{
    QTest::addColumn<QString>("step");
    for (const char *step :
         {"documents", "rename", "force offline", "message A to B", "device list over SoftBus",
          "file to a device elsewhere", "paused and resumed on the receiving machine",
          "paused on the sending machine, resumed on the receiving one", "relay from a device elsewhere", "discovery"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void tst_Federation::acrossMachines()
{
    QFETCH(QString, step);
    Shell &a = *m_shellA;
    Shell &b = *m_shellB;
    if (step == QLatin1String("documents")) {
        QCOMPARE(a.call("reportFileLabels",
                        {{"tags", R"([{"uuid":"u1","name":"Plan","suffix":"txt","type":"local","ftype":"txt"}])"}}),
                 0);
        const auto tags = [&b] { return b.device(QStringLiteral("devA")).value(QStringLiteral("Tags")).toArray(); };
        QTRY_COMPARE_WITH_TIMEOUT(tags().size(), 1, kRemoteMs);
        QCOMPARE(tags().at(0).toObject().value(QStringLiteral("name")), QStringLiteral("Plan"));
        // The last document closed: the other machine lists none.
        QCOMPARE(a.call("reportFileLabels", {{"tags", "[]"}}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(tags().size(), 0, kRemoteMs);
    } else if (step == QLatin1String("rename")) {
        QCOMPARE(b.call("updateSoftBussDeviceInfo",
                        {{"data", R"({"device_id":"devA","device_name":"Kitchen","update_keys":["device_name"]})"}}),
                 0);
        // The owning machine takes the name and tells the others again.
        QTRY_COMPARE_WITH_TIMEOUT(a.device(QStringLiteral("devA")).value(QStringLiteral("device_name")).toString(),
                                  QStringLiteral("Kitchen"), kRemoteMs);
        QCOMPARE(b.device(QStringLiteral("devA")).value(QStringLiteral("device_name")).toString(),
                 QStringLiteral("Kitchen"));
    } else if (step == QLatin1String("force offline")) {
        QCOMPARE(b.call("forceOfflineSoftBussDevice", {{"device_id", "devA"}}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(a.status(QStringLiteral("devA")), 0, kRemoteMs);
        QCOMPARE(b.status(QStringLiteral("devA")), 0);
    } else if (step.startsWith(QLatin1String("message"))) {
        const bool toB = step.endsWith(QLatin1Char('B'));
        Shell &from = toB ? a : b;
        Shell &to = toB ? b : a;
        QVERIFY(to.listen(1, 6));
        QJsonObject chat = json(toB ? R"({"to":{"device_id":"devB"},"action":"chat"})"
                                    : R"({"to":{"device_id":"devA"},"action":"chat"})");
        chat.insert(QStringLiteral("content"), QString(QStringLiteral("hello ") + step));
        const QJsonObject answer = from.softBus(1, 6, chat);
        QCOMPARE(answer.value(QStringLiteral("msg")).toString(), QStringLiteral("delivered"));
        const QJsonArray got = to.notice();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0)[QStringLiteral("content")].toString(), QStringLiteral("hello ") + step);
        QCOMPARE(got.at(0)[QStringLiteral("from")][QStringLiteral("device_id")].toString(),
                 QLatin1String(toB ? "devA" : "devB"));
    } else if (step.startsWith(QLatin1String("file")) || step.startsWith(QLatin1String("paused"))) {
        // Many chunks and an odd tail; the receiver's task reports like one on its own machine.
        QTemporaryDir dir;
        const bool pausing = step.startsWith(QLatin1String("paused"));
        const QString path = writeFile(dir, QStringLiteral("notes.bin"), (pausing ? 4 * kRate : 64 << 20) + 7);
        QVERIFY(b.fileTasks("o1") && a.fileTasks("o1"));
        QCOMPARE(a.call("sendFileToDevice", {{"path", path.toStdString()}, {"deviceId", "devB"}, {"ownerId", "o1"}}),
                 0);
        if (pausing) {
            // Held by either machine, both show it and the sender stops; resumed there, both go on.
            const auto moving = [](const QJsonObject &n) {
                return taskState(n) == 1 && n[QStringLiteral("done_size")].toDouble() > 0;
            };
            QVERIFY(!b.nextData(QStringLiteral("send"), moving).isEmpty());
            Shell &pauser = step.contains(QLatin1String("sending")) ? a : b;
            QVERIFY(pauser.fileTasks("o1", 4));
            const auto paused = [](const QJsonObject &n) { return taskState(n) == 2; };
            QVERIFY(!a.nextData(QStringLiteral("send"), paused).isEmpty());
            QVERIFY(!b.nextData(QStringLiteral("send"), paused).isEmpty());
            QVERIFY(b.fileTasks("o1", 3));
            QVERIFY(!a.nextData(QStringLiteral("send"), moving).isEmpty());
        }
        const auto finished = [](const QJsonObject &n) { return taskState(n) == 3 || taskState(n) == 4; };
        const QJsonObject received = b.nextData(QStringLiteral("send"), finished);
        QCOMPARE(taskState(received), 3);
        QCOMPARE(received.value(QStringLiteral("is_sender")).toBool(), false);
        QCOMPARE(received[QStringLiteral("peer")][QStringLiteral("device_id")].toString(), QStringLiteral("devA"));
        QCOMPARE(taskState(a.nextData(QStringLiteral("send"), finished)), 3);
        const QDir target(m_b->stateDir() + QStringLiteral("/relay/alice/devB"));
        QCOMPARE(target.entryList(QDir::Files), QStringList{QStringLiteral("notes.bin")});
        QCOMPARE(sha256Of(target.filePath(QStringLiteral("notes.bin"))), sha256Of(path));
        QVERIFY(!QFileInfo::exists(m_a->stateDir() + QStringLiteral("/relay")));
    } else if (step.startsWith(QLatin1String("relay"))) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("plan.txt"), 600 * 1000);
        QCOMPARE(a.call("reportFileLabels",
                        {{"tags", R"([{"uuid":"u1","name":"Plan.txt","suffix":"txt","type":"local","ftype":"txt"}])"}}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(b.device(QStringLiteral("devA")).value(QStringLiteral("Tags")).toArray().size(), 1,
                                  kRemoteMs);
        QVERIFY(
            b.client().sendCall(QStringLiteral("relay-1"), QStringLiteral("cirraIpcCall"),
                                KCirraTestShell::ipc("batchQueryFilesTags", {{"device_id", "devA"}, {"uuid", "u1"}})));
        // The holding machine's shell saves and hands the file over; the bytes cross to B.
        QJsonObject ask;
        QVERIFY(a.broadcast("relayFileLabel", &ask));
        QCOMPARE(ask.value(QStringLiteral("uuid")).toString(), QStringLiteral("u1"));
        QCOMPARE(
            a.call("relayFileLabelReady", {{"relayId", ask.value(QStringLiteral("relayId")).toString().toStdString()},
                                           {"path", path.toStdString()}}),
            0);
        CirraFrame frame;
        do {
            QVERIFY(b.client().readFrame(&frame, kRemoteMs));
        } while (!frame.__isset.reply);
        CirraIpcResult result;
        QVERIFY(KCirraCodec::decode(frame.reply.record, &result));
        QCOMPARE(result.state, 0);
        const QJsonObject data =
            QJsonDocument::fromJson(QByteArray::fromStdString(result.resultString))[QStringLiteral("data")].toObject();
        QCOMPARE(data.value(QStringLiteral("path")).toString(),
                 m_b->stateDir() + QStringLiteral("/relay/alice/devB/Plan.txt"));
        QCOMPARE(data.value(QStringLiteral("sha256")).toString().toLatin1(), sha256Of(path));
        QCOMPARE(sha256Of(data.value(QStringLiteral("path")).toString()), sha256Of(path));
        QJsonObject done;
        QVERIFY(a.broadcast("relayFileLabelDone", &done));
        QVERIFY(done.value(QStringLiteral("ok")).toBool());
    } else if (step == QLatin1String("discovery")) {
        // B searches; A publishes and withdraws on its machine: B finds and loses it.
        QVERIFY(b.listen(7, 4));
        b.softBus(7, 2, {{QStringLiteral("service_name"), QStringLiteral("svc")}});
        a.softBus(7, 0,
                  {{QStringLiteral("service_name"), QStringLiteral("svc")},
                   {QStringLiteral("data"), QStringLiteral("port=7")}});
        const auto of = [](int state) {
            return [state](const QJsonObject &n) { return n.value(QStringLiteral("state")).toInt(-1) == state; };
        };
        const QJsonObject found = b.nextData(QStringLiteral("listenMessage"), of(0));
        QCOMPARE(found[QStringLiteral("identify_info")][QStringLiteral("device_id")].toString(),
                 QStringLiteral("devA"));
        QCOMPARE(found.value(QStringLiteral("data")).toString(), QStringLiteral("port=7"));
        a.softBus(7, 1, {{QStringLiteral("service_name"), QStringLiteral("svc")}});
        QVERIFY(!b.nextData(QStringLiteral("listenMessage"), of(1)).isEmpty());
    } else {
        const QJsonObject list = a.softBus(2, 2, {{QStringLiteral("status"), 1}});
        QStringList online;
        for (const QJsonValue &d : list[QStringLiteral("data")][QStringLiteral("devices")].toArray()) {
            online.append(d[QStringLiteral("identify_info")][QStringLiteral("device_id")].toString());
            // The other machine's shell, as its own machine would list it.
            QCOMPARE(d[QStringLiteral("client_info")].toObject(),
                     json(R"({"channel":"","type":"tst_federation","version":"1.0"})"));
        }
        online.sort();
        QCOMPARE(online, (QStringList{QStringLiteral("devA"), QStringLiteral("devB")}));
    }
}

void tst_Federation::otherUserRefused()
{
    // Carol's own account, naming Alice's topics: the broker refuses a forged message and shows her nothing.
    const QString kind = QStringLiteral("msg");
    RawClient carol(m_broker->port(), QStringLiteral("carol"), QStringLiteral("secret-c"));
    QVERIFY(carol.waitConnected());
    QSignalSpy seen(carol.client, &KCirraMqttClient::received);
    QSignalSpy acks(carol.client, &KCirraMqttClient::published);
    carol.client->subscribe(QStringLiteral("kz/alice/#"), 1);
    const QString instanceB = federation(*m_b).value(QStringLiteral("instance")).toString();
    QJsonObject fields =
        json(R"({"id":"x1","to":"devB","op":"offline","device":"devB","message":{"content":"forged"},"online":false})");
    fields.insert(QStringLiteral("instance"), instanceB);
    const QByteArray forged = KCirraFederationRecord::write(fields, QStringLiteral("alice"));
    carol.client->publish(KCirraFederationRecord::topic(QStringLiteral("alice"), kind, instanceB), forged, 1, true);
    QVERIFY(acks.wait(5000));
    QCOMPARE(acks.at(0).at(1).toBool(), false);
    // Alice's retained presence exists, yet nothing reaches Carol.
    QVERIFY(!seen.wait(500));
    QCOMPARE(m_shellA->status(QStringLiteral("devB")), 1);
    QCOMPARE(federation(*m_b).value(QStringLiteral("rejected")).toInt(), 0);
}

void tst_Federation::badBrokerInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<int>("duplicates");
    const QByteArray message =
        R"({"v":1,"user":"alice","from":"x","id":"m-1","to":"devB","message":{"msg_id":"m-1","content":"once"}})";
    const auto row = [](const char *name, const char *kind, const QByteArray &payload, int rejected, int duplicates) {
        QTest::newRow(name) << QString::fromLatin1(kind) << payload << rejected << duplicates;
    };
    row("non-JSON retained", "presence", "not json", 1, 0);
    row("forged device of this machine", "presence",
        R"({"v":1,"user":"alice","instance":"evil","online":true,"devices":[{"device_id":"devB","device_name":"Mine","online":false}]})",
        1, 0);
    row("message to a device elsewhere", "msg", QByteArray(message).replace("\"to\":\"devB\"", "\"to\":\"devA\""), 1,
        0);
    row("message delivered twice", "msg", message, 0, 1);
    row("chunk for a transfer not under way", "data",
        R"({"v":1,"user":"alice","from":"x","xfer":"x1","op":"chunk","seq":0})"
        "\nbytes",
        1, 0);
    row("file for a device elsewhere", "data",
        R"({"v":1,"user":"alice","from":"x","xfer":"x2","op":"open","kind":"file","to":"devA","name":"a","size":1})", 1,
        0);
}

void tst_Federation::badBrokerInput()
{
    // Alice's own account (a broken or hostile cirrad of hers): the receiving cirrad checks what it gets.
    QFETCH(QString, kind);
    QFETCH(QByteArray, payload);
    QFETCH(int, rejected);
    QFETCH(int, duplicates);
    RawClient raw(m_broker->port(), QStringLiteral("alice"), QStringLiteral("secret-a"));
    QVERIFY(raw.waitConnected());
    QVERIFY(m_shellB->listen(1, 6));
    const QString instanceB = federation(*m_b).value(QStringLiteral("instance")).toString();
    const QString topic = KCirraFederationRecord::topic(
        QStringLiteral("alice"), kind, kind == QLatin1String("presence") ? QStringLiteral("evil") : instanceB);
    QSignalSpy acks(raw.client, &KCirraMqttClient::published);
    for (int i = 0; i < 1 + duplicates; ++i)
        raw.client->publish(topic, payload, 1, kind == QLatin1String("presence"));
    QTRY_COMPARE_WITH_TIMEOUT(federation(*m_b).value(QStringLiteral("rejected")).toInt()
                                  + federation(*m_b).value(QStringLiteral("duplicates")).toInt(),
                              rejected + duplicates, kRemoteMs);
    QCOMPARE(federation(*m_b).value(QStringLiteral("duplicates")).toInt(), duplicates);
    // Nothing changed on the receiving machine; a message arrives once.
    QCOMPARE(m_shellB->device(QStringLiteral("devB")).value(QStringLiteral("device_name")).toString(),
             QStringLiteral("Device devB"));
    QCOMPARE(m_shellB->status(QStringLiteral("devA")), 1);
    if (rejected == 0) {
        QCOMPARE(m_shellB->notice().size(), 1);
        QVERIFY(m_shellB->notice(300).isEmpty());
    }
}

void tst_Federation::brokerRestartAndKill()
{
    m_broker->stop();
    // A cirrad that starts while the broker is away runs alone, and joins once it answers.
    m_shellB.reset();
    m_b->kill();
    QVERIFY(startMachine(*m_b, QStringLiteral("b.sock")));
    m_shellB = std::make_unique<Shell>(m_b->socketPath(), "devB");
    QVERIFY(m_shellB->isOpen() && m_shellB->listen(1, 6));
    QCOMPARE(federation(*m_b).value(QStringLiteral("connected")).toBool(), false);
    QString error;
    QVERIFY2(m_broker->start(&error), qPrintable(error));
    // Both come back and publish their presence again into the empty broker; a message still goes through.
    QTRY_VERIFY_WITH_TIMEOUT(federation(*m_a).value(QStringLiteral("connected")).toBool()
                                 && federation(*m_b).value(QStringLiteral("connected")).toBool(),
                             kRemoteMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_shellB->status(QStringLiteral("devA")) + m_shellA->status(QStringLiteral("devB")), 2,
                              kRemoteMs);
    const QJsonObject answer =
        m_shellA->softBus(1, 6, json(R"({"to":{"device_id":"devB"},"action":"chat","content":"after restart"})"));
    QCOMPARE(answer.value(QStringLiteral("msg")).toString(), QStringLiteral("delivered"));
    QCOMPARE(m_shellB->notice().size(), 1);

    // A killed cirrad: the broker's last will marks its device offline within the keep-alive.
    m_a->kill();
    QTRY_COMPARE_WITH_TIMEOUT(m_shellB->status(QStringLiteral("devA")), 0, kRemoteMs);
}

void tst_Federation::brokenTransfer_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("sending cirrad killed") << int(SenderKilled);
    QTest::newRow("receiving cirrad killed") << int(ReceiverKilled);
    QTest::newRow("broker restarted") << int(BrokerRestarted);
}

void tst_Federation::brokenTransfer()
{
    // Killed mid-way: the survivor reports the task failed, and nothing stays under the final name.
    // The broker restarted mid-way: the transfer goes on where it stopped and the file arrives whole.
    QFETCH(int, fault);
    const bool killSender = fault == SenderKilled;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.bin"), 8 * kRate);
    Shell &survivor = killSender ? *m_shellB : *m_shellA;
    QVERIFY(survivor.fileTasks("o2"));
    QCOMPARE(
        m_shellA->call("sendFileToDevice", {{"path", path.toStdString()}, {"deviceId", "devB"}, {"ownerId", "o2"}}), 0);
    const QDir target(m_b->stateDir() + QStringLiteral("/relay/alice/devB"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target.filePath(QStringLiteral("big.bin.part"))).size() > 0, kRemoteMs);
    if (fault == BrokerRestarted) {
        m_broker->stop();
        QString error;
        QVERIFY2(m_broker->start(&error), qPrintable(error));
        const QJsonObject done =
            survivor.nextData(QStringLiteral("send"), [](const QJsonObject &n) { return taskState(n) >= 3; });
        QCOMPARE(taskState(done), 3);
        QCOMPARE(sha256Of(target.filePath(QStringLiteral("big.bin"))), sha256Of(path));
        return;
    }
    (killSender ? m_a : m_b)->kill();
    const QJsonObject failed =
        survivor.nextData(QStringLiteral("send"), [](const QJsonObject &n) { return taskState(n) >= 3; });
    QCOMPARE(taskState(failed), 4);
    QCOMPARE(failed.value(QStringLiteral("error")).toString(), QStringLiteral("peer_offline"));
    QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("big.bin"))));
    if (killSender)
        QVERIFY(target.entryList(QDir::Files).isEmpty());
}

void tst_Federation::unusableSettings_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inConfigFile");
    QTest::addColumn<int>("credentialsMode"); // 0: no file
    QTest::addColumn<bool>("runs");
    const auto row = [](const char *name, const char *url, bool inConfigFile, int mode, bool runs) {
        QTest::newRow(name) << QString::fromLatin1(url) << inConfigFile << mode << runs;
    };
    row("credentials readable by others", "mqtt://127.0.0.1:1", false, 0644, false);
    row("password in the URL", "mqtt://alice:secret@127.0.0.1:1", false, 0600, false);
    row("config file, no credentials: alone", "mqtt://127.0.0.1:1", true, 0, true);
    row("unreachable broker: alone", "mqtt://127.0.0.1:1", false, 0600, true);
    // "broker": the test's own, which refuses the password.
    row("refused login: alone", "broker", false, 0600, true);
}

void tst_Federation::unusableSettings()
{
    QFETCH(QString, url);
    QFETCH(bool, inConfigFile);
    QFETCH(int, credentialsMode);
    QFETCH(bool, runs);
    KCirradProcess cirrad;
    const bool refused = url == QLatin1String("broker");
    if (refused) {
        url = m_broker->url();
        QVERIFY(KMosquittoProcess::writeCredentials(cirrad.stateDir(), QStringLiteral("alice"),
                                                    QStringLiteral("secret-not-hers")));
    } else if (credentialsMode != 0) {
        QVERIFY(writeCredentials(cirrad));
        QVERIFY(::chmod(QFile::encodeName(cirrad.stateDir() + QStringLiteral("/broker-credentials")).constData(),
                        mode_t(credentialsMode))
                == 0);
    }
    QStringList args;
    if (inConfigFile) {
        QFile config(cirrad.stateDir() + QStringLiteral("/cirrad.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly) && config.write("broker=" + url.toUtf8() + "\n") > 0);
    } else {
        args << QStringLiteral("--broker") << url;
    }
    cirrad.setSocketPath(m_sockets.filePath(QStringLiteral("settings.sock")));
    QCOMPARE(cirrad.start(args), runs);
    if (refused) {
        QTRY_VERIFY_WITH_TIMEOUT(cirrad.output().contains("broker refused the connection"), kRemoteMs);
        QVERIFY(!federation(cirrad).value(QStringLiteral("connected")).toBool());
        QVERIFY(!cirrad.output().contains("secret"));
    }
    if (!runs) {
        QVERIFY(cirrad.waitForExit(5000));
        QCOMPARE(cirrad.process().exitCode(), 2);
        // Whatever is wrong is named, the password never.
        QVERIFY(!cirrad.output().contains("secret"));
    }
}

void tst_Federation::tlsBroker_data()
{
    QTest::addColumn<bool>("withAuthority");
    QTest::newRow("the test's authority") << true;
    QTest::newRow("system authorities only") << false;
}

void tst_Federation::tlsBroker()
{
    // A certificate made now for 127.0.0.1; it never leaves the temporary folder.
    QFETCH(bool, withAuthority);
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("broker.crt"));
    const QString key = dir.filePath(QStringLiteral("broker.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  QStringLiteral("req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                                 "subjectAltName=IP:127.0.0.1 -keyout")
                          .split(QLatin1Char(' '))
                      << key << QStringLiteral("-out") << cert);
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a certificate here");
    KMosquittoProcess broker;
    broker.addUser(QStringLiteral("alice"), QStringLiteral("secret-a"));
    broker.setTls(cert, key);
    QString error;
    QVERIFY2(broker.start(&error), qPrintable(error));
    KCirradProcess cirrad;
    QVERIFY(writeCredentials(cirrad));
    cirrad.setSocketPath(m_sockets.filePath(QStringLiteral("tls.sock")));
    QStringList args{QStringLiteral("--broker"), QStringLiteral("mqtts://127.0.0.1:%1").arg(broker.port())};
    if (withAuthority)
        args << QStringLiteral("--broker-ca") << cert;
    QVERIFY2(cirrad.start(args, &error), qPrintable(error));
    if (withAuthority) {
        QTRY_VERIFY_WITH_TIMEOUT(federation(cirrad).value(QStringLiteral("connected")).toBool(), kRemoteMs);
    } else {
        // Not trusted: the handshake fails, cirrad keeps serving alone.
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains(QLatin1String("OpenSSL Error")), kRemoteMs);
        QVERIFY(!federation(cirrad).value(QStringLiteral("connected")).toBool());
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (KMosquittoProcess::program().isEmpty()) {
        std::fprintf(stderr, "mosquitto is not installed; skipped\n");
        return 77;
    }
    tst_Federation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_federation.moc"
