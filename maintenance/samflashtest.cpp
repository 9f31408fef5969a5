/*
 * Moves a block of pseudo-random bytes to or from the flash through the link, announcing each
 * transfer through the message callback first. The static helpers turn the list index and the
 * address text into values for run(), which uses its arguments as given.
 */
#include "samflashtest.h"

#include <QByteArray>

#include <cstdlib>

#include "qmidiutils.h"

uint32_t SamFlashTest::sizeForIndex(int index)
{
    static const uint32_t sizes[] = {0x4000,  0x8000,  0xC000,  0x10000, 0x20000,
                                     0x40000, 0x50000, 0x54000, 0x80000};
    // Index 2 gives 0xC000 (48K); 9 and above, but also -1, fall through to 0xB4000 (720K).
    if (index >= 0 && index < int(sizeof(sizes) / sizeof(sizes[0])))
        return sizes[index];
    return 0xB4000;
}

bool SamFlashTest::parseAddress(const QString &text, uint32_t *address)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // toUInt() itself accepts a leading plus, so signs are refused here; "0x1F" gives 31. On
    // failure `address` is left untouched.
    if (!ok || digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return false;
    if (address)
        *address = value;
    return true;
}

bool SamFlashTest::isSoundbankRequestAddress(uint32_t address)
{
    return address <= 15 || address == 0xFFFF;
}

SamFlashTest::SamFlashTest(QMidiUtils &link, std::function<void(const QString &)> message)
    : m_link(link)
    , m_message(std::move(message))
{
}

SamFlashTest::Result SamFlashTest::run(uint32_t address, uint32_t size, Mode mode)
{
    QByteArray written(int(size), Qt::Uninitialized);
    for (char &byte : written)
        byte = char(std::rand() & 0xFF);
    // Zeros differ from the random block unless that is all zeros too, so a read that delivers
    // nothing compares as Different.
    QByteArray readBack(int(size), '\0');
    auto *a = reinterpret_cast<uint8_t *>(written.data());
    auto *b = reinterpret_cast<uint8_t *>(readBack.data());

    switch (mode) {
    case Read:
        m_message(QStringLiteral("Reading from SAM Flash ..."));
        // The data overwrites the random bytes and is dropped on return.
        m_link.readFromSamFlash(address, size, a);
        return Done;
    case Write:
        m_message(QStringLiteral("Writing to SAM Flash ..."));
        m_link.writeToSamFlash(address, size, a, 10000);
        return Done;
    case Compare:
        m_message(QStringLiteral("Writing to SAM Flash ..."));
        m_link.writeToSamFlash(address, size, a, 10000);
        m_message(QStringLiteral("Reading from SAM Flash ..."));
        m_link.readFromSamFlash(address, size, b);
        return written == readBack ? Equal : Different;
    case None:
        break;
    }
    return Done;
}
