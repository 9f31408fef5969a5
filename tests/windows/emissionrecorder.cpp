/*
 * Listens to signal emissions through QtCore's tracing hook and stores Class::signal for the names
 * it was given. The constructor installs the callback and the destructor removes it; the callback
 * has no context argument, so it reaches the one live recorder through gRecorder.
 */
#include "emissionrecorder.h"

#include <QMetaMethod>
#include <QMetaObject>

// QtCore's hook for signal tracing (the one its test log uses), declared as
// QtCore exports it.
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject *caller, int signal_or_method_index, void **argv);
    typedef void (*EndCallback)(QObject *caller, int signal_or_method_index);
    // Field order and types have to match QtCore's own struct, since it reads this one through the
    // registered pointer.
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

namespace {

EmissionRecorder *gRecorder = nullptr;
QSignalSpyCallbackSet gCallbacks = {nullptr, nullptr, nullptr, nullptr};

// The signal of a class by its signal index (signals counted alone, base
// classes first).
QMetaMethod signalByIndex(const QMetaObject *mo, int signalIndex)
{
    int seen = 0;
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        // If the methods are signal, slot, signal, index 1 is the third method.
        if (seen == signalIndex)
            return m;
        ++seen;
    }
    return QMetaMethod();
}

} // namespace

EmissionRecorder::EmissionRecorder(QStringList signalNames)
    : names(std::move(signalNames))
{
    Q_ASSERT(!gRecorder);
    gRecorder = this;
    // The other three callbacks stay null, so only the start of a signal is reported.
    gCallbacks.signal_begin_callback = &EmissionRecorder::signalBegin;
    qt_register_signal_spy_callbacks(&gCallbacks);
}

EmissionRecorder::~EmissionRecorder()
{
    // Unhooked before the pointer is cleared, so the callback is gone by the time gRecorder is
    // null.
    qt_register_signal_spy_callbacks(nullptr);
    gRecorder = nullptr;
}

void EmissionRecorder::signalBegin(QObject *caller, int signalIndex, void **)
{
    if (!gRecorder || !caller)
        return;
    const QMetaMethod m = signalByIndex(caller->metaObject(), signalIndex);
    const QString name = QString::fromLatin1(m.name());
    // The stored class is the caller's own, even when a base class declares the signal.
    if (gRecorder->names.contains(name))
        gRecorder->recorded << QString::fromLatin1(caller->metaObject()->className()) + "::" + name;
}
