#include "wavetable.h"

TSoundBankDirEntry gSoundbankDir[SOUNDBANK_DIR_ENTRIES];

QString soundbankName(uint8_t entry)
{
    if (entry >= SOUNDBANK_DIR_ENTRIES)
        return QString();
    const char *name = gSoundbankDir[entry].name;
    return QString::fromLatin1(name, int(qstrnlen(name, SOUNDBANK_NAME_SIZE)));
}

uint8_t installedSoundbankCount()
{
    uint8_t count = 0;
    for (const TSoundBankDirEntry &entry : gSoundbankDir) {
        if (entry.id[0] != 0 && entry.id[1] != 0)
            ++count;
    }
    return count;
}
