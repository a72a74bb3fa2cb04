#pragma once
// Shared by the recognition client's tests: the stand-in engine, what it
// received, and the events the client reported through its callback.

#include "Speech/RecordSpeech.h"
#include "Speech/SpeechCb.h"
#include "StandIn.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTest>

struct EngineFrame
{
    int conn = 0;
    QString type; // "open", "text", "binary", "close", "refused"
    QString text; // text frames; the address for "open"
    QByteArray data;
    int size = 0;
    int code = 0;
    qint64 ms = 0; // when the stand-in recorded it, in ms since the epoch
};

class EngineHarness
{
public:
    EngineHarness() : m_standIn({QStringLiteral("--engine-port"), QStringLiteral("0")})
    {
        for (const QString &line : m_standIn.output()) {
            if (line.startsWith(QLatin1String("engine-port=")))
                m_port = line.mid(12).toInt();
        }
    }

    bool isReady() const { return m_standIn.isReady() && m_port > 0; }
    QString wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(m_port); }

    QList<EngineFrame> frames(const QString &type = QString())
    {
        QList<EngineFrame> list;
        const QJsonArray all = QJsonDocument::fromJson(m_standIn.control(QStringLiteral("engine-frames"))).array();
        for (const QJsonValue &v : all) {
            const QJsonObject o = v.toObject();
            EngineFrame f;
            f.conn = o.value("conn").toInt();
            f.type = o.value("type").toString();
            f.text = f.type == QLatin1String("open") ? o.value("target").toString() : o.value("text").toString();
            f.data = QByteArray::fromBase64(o.value("base64").toString().toLatin1());
            f.size = o.value("size").toInt();
            f.code = o.value("code").toInt();
            f.ms = qint64(o.value("ms").toDouble());
            if (type.isEmpty() || f.type == type)
                list << f;
        }
        return list;
    }

    // The audio one connection received, in order.
    QByteArray audio(int conn)
    {
        QByteArray all;
        for (const EngineFrame &f : frames(QStringLiteral("binary"))) {
            if (f.conn == conn)
                all += f.data;
        }
        return all;
    }

    QJsonObject lastText(const QString &name)
    {
        QJsonObject found;
        for (const EngineFrame &f : frames(QStringLiteral("text"))) {
            const QJsonObject o = QJsonDocument::fromJson(f.text.toUtf8()).object();
            if (o.value("header").toObject().value("name").toString() == name)
                found = o;
        }
        return found;
    }

    void send(const QJsonObject &command)
    {
        m_standIn.control(QStringLiteral("engine-send"), QJsonDocument(command).toJson(QJsonDocument::Compact));
    }
    void sendText(const QString &text) { send({{"action", "text"}, {"text", text}}); }
    void reset() { m_standIn.control(QStringLiteral("engine-reset")); }

    // A client of this engine that reports to collect().
    RecordSpeech *newClient() const
    {
        auto *client = new RecordSpeech;
        client->setResultCallBack(&collect);
        client->setWsUrl(wsUrl());
        return client;
    }

    // Stops and deletes the client once every connection it opened has
    // closed (the next test must not see them), then forgets what the engine
    // and the callback saw and restores the client's timings. False when a
    // connection stayed open.
    bool release(RecordSpeech *&client)
    {
        client->stopSpeechRecord();
        const bool closed = QTest::qWaitFor(
            [this] { return frames(QStringLiteral("close")).size() == frames(QStringLiteral("open")).size(); }, 5000);
        delete client;
        client = nullptr;
        reset();
        events().clear();
        RecordSpeech::setEngineTimings({});
        return closed;
    }

    // The callback the client is given: keeps a copy of every event.
    static QList<SpeechCb> &events()
    {
        static QList<SpeechCb> list;
        return list;
    }
    static void collect(SpeechCb *cb) { events() << *cb; }
    static QList<SpeechCb> events(const QString &backType)
    {
        QList<SpeechCb> list;
        for (const SpeechCb &cb : events()) {
            if (cb.backType == backType)
                list << cb;
        }
        return list;
    }

private:
    StandIn m_standIn;
    int m_port = -1;
};
