/*
 * Reads and writes the editor's persistent settings as single keyed values. Each accessor opens
 * the store anew through store(), so no value is cached here and a read sees what an earlier write
 * stored. Defaults are supplied at the read and are not written back, which lets contains() tell a
 * stored port name from a default one.
 */
#include "zorsettings.h"

#include <QSettings>

namespace {

const char *const KeyScale = "scale";
const char *const KeyMidiInPort = "midiInPort";
const char *const KeyMidiOutPort = "midiOutPort";
const char *const KeyShowNotConnectedWarning = "showNotConnectedWarning";
const char *const KeySearchPath = "searchPath";
const char *const KeyDefaultProgram = "defaultProgram";

QSettings store()
{
    // QSettings can be neither copied nor moved; returning it by value relies on C++17 building
    // the result in place.
    return QSettings(QStringLiteral("Vorpel"), QStringLiteral("ZOR Editor"));
}

} // namespace

const char *const ZorSettings::DefaultMidiInPort = "MIDIIN2 (Vorpel Zor)";
const char *const ZorSettings::DefaultMidiOutPort = "MIDIOUT2 (Vorpel Zor)";

QString ZorSettings::scale()
{
    return store().value(KeyScale, QStringLiteral("1.0")).toString();
}

void ZorSettings::setScale(const QString &scale)
{
    store().setValue(KeyScale, scale);
}

QString ZorSettings::midiInPort()
{
    return store().value(KeyMidiInPort, QString::fromLatin1(DefaultMidiInPort)).toString();
}

QString ZorSettings::midiOutPort()
{
    return store().value(KeyMidiOutPort, QString::fromLatin1(DefaultMidiOutPort)).toString();
}

bool ZorSettings::hasMidiInPort()
{
    return store().contains(KeyMidiInPort);
}

bool ZorSettings::hasMidiOutPort()
{
    return store().contains(KeyMidiOutPort);
}

void ZorSettings::setMidiPorts(const QString &inPort, const QString &outPort)
{
    QSettings s = store();
    s.setValue(KeyMidiInPort, inPort);
    s.setValue(KeyMidiOutPort, outPort);
}

bool ZorSettings::showNotConnectedWarning()
{
    return store().value(KeyShowNotConnectedWarning, true).toBool();
}

void ZorSettings::setShowNotConnectedWarning(bool show)
{
    store().setValue(KeyShowNotConnectedWarning, show);
}

QString ZorSettings::searchPath()
{
    return store().value(KeySearchPath).toString();
}

void ZorSettings::setSearchPath(const QString &folder)
{
    store().setValue(KeySearchPath, folder);
}

QByteArray ZorSettings::defaultProgram()
{
    // With nothing stored, the empty text decodes to an empty array. The length is not checked
    // here, so a caller must compare it with the size it expects.
    return QByteArray::fromBase64(store().value(KeyDefaultProgram).toString().toLatin1());
}

void ZorSettings::setDefaultProgram(const QByteArray &program)
{
    // Base64 turns arbitrary bytes, zeros included, into plain ASCII text.
    store().setValue(KeyDefaultProgram, QString::fromLatin1(program.toBase64()));
}

void ZorSettings::clearDefaultProgram()
{
    store().remove(KeyDefaultProgram);
}
