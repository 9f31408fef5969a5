#ifndef SIMULATEDUSBSTICK_H
#define SIMULATEDUSBSTICK_H

// The USB memory stick of the simulated module and the operations the module
// runs from it on its own, installed as handlers on a SimulatedModule:
//   - ComGetUsbFileList (0x13): ACK with the names of `files`, each followed
//     by a line feed; VM_USB_PEN_NOT_FOUND (0x25) when no stick is plugged in;
//   - ComComparePcmFromUsb (0x11), ComCompareParametersFromUsb (0x12),
//     ComWritePcmFromUsb (0x15), ComWriteParametersFromUsb (0x16) with a file
//     name and a 0 byte: no reply; the module works on its own and reports
//     with VM_INFO texts and VM_PERC percentages (progress()), and ends with
//     VM_END unless `ends` is false (a module that goes away meanwhile). A
//     name the stick does not hold gets the one text "File not found" before
//     the end.
// The reports are spaced `stepMs` of link time apart, so that a test sees
// the state between them.
//
// The codes are written here from the module's command table.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class SimulatedModule;

class SimulatedUsbStick
{
public:
    enum Code : uint8_t {
        ComparePcm = 0x11,
        CompareParameters = 0x12,
        FileList = 0x13,
        WritePcm = 0x15,
        WriteParameters = 0x16,
        PenNotFound = 0x25,
    };

    bool plugged = true;
    QStringList files = {QStringLiteral("a.par"), QStringLiteral("b.PCM"), QStringLiteral("c.PAR")};
    bool ends = true;
    int stepMs = 20;

    // One report of an operation: a text, or a percentage when text is empty.
    struct Report {
        QString text;
        int percent = -1;
    };
    // The reports for an operation on a file the stick holds.
    static QList<Report> progress(uint8_t code, const QString &name);

    // The operations started, in order: code and the file name sent.
    struct Operation {
        uint8_t code = 0;
        QByteArray payload;
    };
    QList<Operation> operations;

    void install(SimulatedModule &module);
};

#endif // SIMULATEDUSBSTICK_H
