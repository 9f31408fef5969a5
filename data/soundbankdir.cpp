/*
 * Keeps the directory of the module's sound banks and answers from it whether an entry is free,
 * what it is called and how many are installed.
 */
#include "wavetable.h"

#include <algorithm>

TSoundBankDirEntry gSoundbankDir[SOUNDBANK_DIR_ENTRIES];

bool soundbankEntryErased(const TSoundBankDirEntry &entry)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&entry);
    return std::all_of(bytes, bytes + sizeof(TSoundBankDirEntry), [](unsigned char b) { return b == 0xFF; });
}

QString soundbankName(uint8_t entry)
{
    // An erased entry is free: it has no name, whatever its bytes read as.
    if (entry >= SOUNDBANK_DIR_ENTRIES || soundbankEntryErased(gSoundbankDir[entry]))
        return QString();
    const char *name = gSoundbankDir[entry].name;
    return QString::fromLatin1(name, int(qstrnlen(name, SOUNDBANK_NAME_SIZE)));
}

uint8_t installedSoundbankCount()
{
    uint8_t count = 0;
    for (const TSoundBankDirEntry &entry : gSoundbankDir) {
        // Erased flash reads 0xFF in both id bytes, so the non-zero test alone would count it as
        // installed.
        if (entry.id[0] != 0 && entry.id[1] != 0 && !soundbankEntryErased(entry))
            ++count;
    }
    return count;
}
