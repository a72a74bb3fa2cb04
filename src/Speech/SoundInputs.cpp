#include "Speech/SoundInputs.h"

#include <QDebug>
#include <QElapsedTimer>

#include <pulse/pulseaudio.h>

namespace {

struct ServerSource
{
    QString name;
    QString description;
    bool monitor = false;
};

// What one conversation with the sound server gathers.
struct ServerQuery
{
    QList<ServerSource> sources;
    QString defaultName;
    int pending = 0;
    bool failed = false;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *data)
{
    auto *query = static_cast<ServerQuery *>(data);
    if (info && info->default_source_name)
        query->defaultName = QString::fromUtf8(info->default_source_name);
    --query->pending;
}

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *query = static_cast<ServerQuery *>(data);
    if (eol != 0) {
        query->failed = query->failed || eol < 0;
        --query->pending;
        return;
    }
    const QString description = QString::fromUtf8(info->description).trimmed();
    const QString name = QString::fromUtf8(info->name);
    query->sources.append({name, description.isEmpty() ? name : description,
                           info->monitor_of_sink != PA_INVALID_INDEX});
}

// Asks the sound server for its sources and its default source, within the
// time limit; false when there is no server or it does not answer in time.
// A server is never started for the question.
bool askServer(ServerQuery *query)
{
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Varnexa input list");
    bool asked = false;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (!done && !query->failed && clock.elapsed() < SoundInputs::kServerTimeoutMs) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !asked) {
                asked = true;
                query->pending = 2;
                pa_operation_unref(pa_context_get_server_info(context, onServerInfo, query));
                pa_operation_unref(pa_context_get_source_info_list(context, onSourceInfo, query));
            }
            done = asked && query->pending == 0;
            if (done)
                break;
            const qint64 leftMs = SoundInputs::kServerTimeoutMs - clock.elapsed();
            if (pa_mainloop_prepare(loop, int(qMax<qint64>(leftMs, 0)) * 1000) < 0 || pa_mainloop_poll(loop) < 0
                || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return done && !query->failed;
}

// Qt's device for a source of the sound server: the same name, not from
// Qt's ALSA back end (whose "pulse" and "default" are ALSA plugins).
QAudioDeviceInfo qtDevice(const QList<QAudioDeviceInfo> &devices, const QString &name)
{
    for (const QAudioDeviceInfo &device : devices)
        if (device.deviceName() == name && device.realm() != QLatin1String("alsa"))
            return device;
    return QAudioDeviceInfo();
}

// ALSA's device that opens a new connection to the sound server each time
// and records from its default source.
QAudioDeviceInfo serverBridge(const QList<QAudioDeviceInfo> &devices)
{
    for (const QAudioDeviceInfo &device : devices)
        if (device.deviceName() == QLatin1String("pulse") && device.realm() == QLatin1String("alsa"))
            return device;
    return QAudioDeviceInfo();
}

} // namespace

QList<SoundInputs::Input> SoundInputs::list()
{
    const QList<Input> inputs = serverInputs();
    return inputs.isEmpty() ? cardInputs() : inputs;
}

QAudioDeviceInfo SoundInputs::defaultInput()
{
    return list().value(0).device;
}

QList<SoundInputs::Input> SoundInputs::serverInputs()
{
    ServerQuery query;
    if (!askServer(&query)) {
        qWarning() << "no sound server answered; the inputs are the sound cards'";
        return {};
    }
    // The default first, then microphones and line inputs, then the
    // monitors, which record what the computer plays.
    auto rank = [&](const ServerSource &s) { return s.name == query.defaultName ? 0 : s.monitor ? 2 : 1; };
    std::stable_sort(query.sources.begin(), query.sources.end(),
                     [&](const ServerSource &a, const ServerSource &b) { return rank(a) < rank(b); });
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    QList<Input> inputs;
    for (const ServerSource &source : qAsConst(query.sources)) {
        QAudioDeviceInfo device = qtDevice(devices, source.name);
        // Qt's own sound back end connects once per process: a server that
        // came after it is reached through ALSA's bridge to the server,
        // which records from the server's default input.
        if (device.isNull() && source.name == query.defaultName)
            device = serverBridge(devices);
        if (!device.isNull())
            inputs.append({source.description, device});
    }
    return inputs;
}

QList<SoundInputs::Input> SoundInputs::cardInputs()
{
    // Qt's ALSA list also names every ALSA plugin (rate converters, jack,
    // oss...), none of which is a microphone: only the default and each
    // card's own input are offered.
    QList<Input> inputs;
    const QAudioDeviceInfo standard = QAudioDeviceInfo::defaultInputDevice();
    if (!standard.isNull())
        inputs.append({QStringLiteral("系统默认"), standard});
    const QString cardPrefix = QStringLiteral("sysdefault:CARD=");
    for (const QAudioDeviceInfo &device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
        if (device.deviceName().startsWith(cardPrefix))
            inputs.append({device.deviceName().mid(cardPrefix.size()), device});
    }
    return inputs;
}
