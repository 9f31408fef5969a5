// Connection to the module: the port chooser, the connection sequence and
// the identification.

#include "zorform.h"

#include <QDebug>

#include "busyguard.h"
#include "midiports.h"
#include "moduleinfo.h"
#include "moduleloss.h"
#include "programs.h"
#include "qmidiutils.h"
#include "userprompts.h"
#include "zorsettings.h"

namespace {

// Steps of the connection sequence, for the progress.
constexpr int ConnectionSteps = 6;

// The ports a user can choose from, input and output. The editor's own ports
// are listed while the link is open; choosing one would connect the editor
// to itself.
QPair<QStringList, QStringList> offeredPorts()
{
    return {MidiPorts::withoutEditorPorts(gMidiUtils->midiIn.getPortNames()),
            MidiPorts::withoutEditorPorts(gMidiUtils->midiOut.getPortNames())};
}

// After the chooser, the link time between two looks for the ports chosen,
// and how many looks at most (see connectToModule()).
constexpr int PortsBackLookMs = 500;
constexpr int PortsBackLooks = 10;

bool bothListed(const QPair<QString, QString> &ports)
{
    return gMidiUtils->midiIn.getPortNames().contains(ports.first)
           && gMidiUtils->midiOut.getPortNames().contains(ports.second);
}

// Names for the log: quoted, or "none".
QString listed(const QStringList &names)
{
    if (names.isEmpty())
        return QStringLiteral("none");
    return QLatin1Char('"') + names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

} // namespace

QPair<QString, QString> ZorForm::chooseMidiPorts()
{
    const auto [inputs, outputs] = offeredPorts();

    // Only a name stored earlier, exactly as stored, is preselected.
    const int outputIndex = ZorSettings::hasMidiOutPort() ? outputs.indexOf(ZorSettings::midiOutPort()) : -1;
    const int inputIndex = ZorSettings::hasMidiInPort() ? inputs.indexOf(ZorSettings::midiInPort()) : -1;

    return prompts().choosePair(this, QStringLiteral("Choose Midi Device"), QStringLiteral("Input Port:"), inputs,
                                inputIndex, QStringLiteral("Output Port:"), outputs, outputIndex);
}

void ZorForm::connectToModule(QString midiInPort, QString midiOutPort, bool infoBoxes)
{
    BusyGuard busy(this);

    const auto step = [this](const QString &text, int number) {
        message(text);
        updateProgress(number, 0, ConnectionSteps);
    };
    // The box comes before the window is enabled again. The sequence reads
    // and changes nothing on the module: after a loss (which can only come
    // during it, as its first step connects anew) the way on is a new
    // connection. Run by another command (the reconnection after an image
    // write), the box names that one.
    const auto fail = [this, infoBoxes](const QString &text) {
        if (infoBoxes)
            prompts().warning(this, QStringLiteral("Warning"),
                              ModuleLoss::textFor(*gMidiUtils, text, {QString(), ModuleLoss::connectOnly()},
                                                  QStringLiteral("File > Connect")));
    };

    step(QStringLiteral("Connecting to module ..."), 1);
    if (!gMidiUtils->connectToModule(midiInPort, midiOutPort, skipTestEnabled, true, false)) {
        fail(QStringLiteral("Cannot connect to Module"));
        return;
    }

    step(QStringLiteral("Loading programs & Wavetable from Flash ..."), 2);
    if (!gMidiUtils->loadProgramsAndWavetableFromFlash()) {
        fail(QStringLiteral("Cannot load programs from FLASH memory"));
        return;
    }

    step(QStringLiteral("Loading programs from Ram ..."), 3);
    if (!gMidiUtils->loadProgramsFromRam()) {
        fail(QStringLiteral("Cannot load programs from RAM memory"));
        return;
    }

    step(QStringLiteral("Reading Soundbanks Dir ..."), 4);
    if (!gMidiUtils->readSoundbankDir()) {
        fail(QStringLiteral("Cannot read Soundbank Dir"));
        return;
    }

    // An index of 128 or more is no program: the module did not answer (or
    // answered nonsense), and the current index stays. Either way the
    // pointer is set again, into the bank just loaded.
    step(QStringLiteral("Getting current program ..."), 5);
    const uint16_t current = gMidiUtils->getCurrentProgramIdx();
    if (current < MAX_PROGRAMS)
        gCurrentProgramIdx = current;
    setCurrentProgram(gCurrentProgramIdx);
    qDebug() << "curr program" << gCurrentProgramIdx;

    message(QStringLiteral("Getting serial ..."));
    const QStringList serial = gMidiUtils->readSerial();
    if (serial.size() >= 2) {
        gIdString = serial.at(0);
        gSerialString = serial.at(1);
    }
    qDebug() << "gIdString" << gIdString;
    qDebug() << "gSerialString" << gSerialString;

    updateAll();
    showCurrentProgramInList();
    step(QStringLiteral("Connection succesful"), 6);
    if (infoBoxes)
        prompts().information(this, QStringLiteral("Info"), QStringLiteral("Connection succesful"));
}

void ZorForm::connectToModule()
{
    // The module has a port in each direction. Without a port to choose in
    // one of them (the module not plugged in, its MIDI system not running)
    // the chooser would offer an empty list and its OK could do nothing.
    const auto [inputs, outputs] = offeredPorts();
    if (inputs.isEmpty() || outputs.isEmpty()) {
        const QString found = QStringLiteral("No MIDI port of the module was found");
        qDebug().noquote() << "File > Connect:" << found << "(inputs listed:" << listed(inputs) + QLatin1Char(';')
                           << "outputs listed:" << listed(outputs) + QLatin1Char(')');
        prompts().warning(this, QStringLiteral("Warning"),
                          found + QStringLiteral("\nPlug the module in or start its MIDI system,\n"
                                                 "then choose File > Connect again."));
        return;
    }

    const QPair<QString, QString> ports = chooseMidiPorts();
    if (ports.first.isEmpty() || ports.second.isEmpty())
        return;

    showProgressDialog();
    {
        BusyGuard busy(this);
        // A module that went away and came straight back (its program
        // started again) is listed under the same names, but not all the
        // while: a JACK server that runs synchronously keeps a program that
        // ended without closing, ports and all, until it has given up on it
        // (some ten seconds), and takes no new client meanwhile. Closing the
        // link's ports waits for that; then the old ports are gone and the
        // new ones come a moment later. So the ports chosen are looked for
        // once the link is closed, for a few seconds at most.
        gMidiUtils->closePorts();
        if (!bothListed(ports)) {
            qDebug().noquote() << "File > Connect: waiting for the ports chosen to be listed again:"
                               << listed({ports.first, ports.second});
            message(QStringLiteral("Waiting for the ports of the module ..."));
            for (int look = 0; look < PortsBackLooks && !bothListed(ports); ++look)
                gMidiUtils->delay(PortsBackLookMs);
        }
        if (!bothListed(ports)) {
            qDebug().noquote() << "File > Connect: the ports chosen are not listed any more";
            prompts().warning(this, QStringLiteral("Warning"),
                              QStringLiteral("Cannot connect to Module\nThe ports chosen are no longer listed: "
                                             "the module went away or is starting again.\n"
                                             "When it is ready, choose File > Connect again."));
            closeProgressDialog();
            return;
        }
    }
    connectToModule(ports.first, ports.second, true);
    closeProgressDialog();
}

void ZorForm::identify()
{
    const ModuleLoss::Command running(*gMidiUtils, QStringLiteral("File > Identify"));
    const int lossesBefore = gMidiUtils->losses();
    BusyGuard busy(this);
    if (gMidiUtils->identify())
        about();
    else if (gMidiUtils->losses() > lossesBefore)
        // The module went away during the wait: that is what the user is
        // told, once, instead of a failed identification.
        prompts().warning(this, QStringLiteral("Warning"), ModuleLoss::textFor(*gMidiUtils, QString()));
    else
        prompts().critical(this, QStringLiteral("Info"), QStringLiteral("Identify failed."));
}
