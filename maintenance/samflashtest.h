#ifndef SAMFLASHTEST_H
#define SAMFLASHTEST_H

// The read/write test of the DSP flash on the Debug page: a block of
// pseudo-random bytes written to the flash, read back, or both and compared.

#include <QString>

#include <cstdint>
#include <functional>

class QMidiUtils;

class SamFlashTest
{
public:
    enum Mode { None, Read, Write, Compare };
    enum Result {
        Done,      // Read, Write or None: the transfers' results are not looked at
        Equal,     // Compare: what was read back equals what was written
        Different  // Compare: it differs (a failed transfer counts as a difference)
    };

    // Bytes of the test by the index of the size list ("16K" .. "720K"); any
    // index beyond the list gives the largest size.
    static uint32_t sizeForIndex(int index);

    // The address field: a hexadecimal number with an optional "0x". False
    // for anything else (an empty field included).
    static bool parseAddress(const QString &text, uint32_t *address);

    // Addresses that the module takes as sound-bank requests when data is
    // written there: 0 installs a bank, 1..15 and 0xFFFF remove banks.
    static bool isSoundbankRequestAddress(uint32_t address);

    // `message` reports each step (the window's message slot).
    SamFlashTest(QMidiUtils &link, std::function<void(const QString &)> message);

    Result run(uint32_t address, uint32_t size, Mode mode);

private:
    QMidiUtils &m_link;
    std::function<void(const QString &)> m_message;
};

#endif // SAMFLASHTEST_H
