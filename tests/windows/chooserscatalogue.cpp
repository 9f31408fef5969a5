/*
 * Fills the global wavetable and sound-bank directory with fixed test data: both are zeroed, then
 * family names, listed voices, generated organ voices and two directory names are written.
 * catalogueVoice() reads the constant table, not the globals, so expected values stay independent
 * of them.
 */
#include "chooserscatalogue.h"

#include "wavetable.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace {

const CatalogueVoice kVoices[] = {
    {"Grand", 0, 0, 0, 0, 0},
    {"Bright", 0, 1, 0, 1, 0},
    {"Electric", 0, 2, 8, 4, 2},
    {"Far Away", 4, 0, 9, 9, 20},
    {"Nylon", 4, 1, 2, 24, 0},
    {"First", 5, 0, 3, 7, 0},
    {"Second", 5, 1, 3, 7, 0},
    {"Standard", 12, 0, 127, 0, 0},
    {"Room", 12, 1, 127, 8, 0},
};

const char *const kFamilyNames[GM_FAMILIES] = {
    "Piano", "Chrom", "Organ", "Accordion", "Guitar", "String-Choir", "Brass",
    "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX", "Drumset",
};

void putVoice(const CatalogueVoice &v)
{
    TGmFamily &family = gWavetable.families[v.family];
    TGmVoice &entry = family.voices[v.index];
    std::memset(&entry, 0, sizeof entry);
    std::strncpy(entry.name, v.name, GM_VOICE_NAME_MAX);
    entry.family = v.family;
    entry.num = v.index;
    entry.bank = v.bank;
    entry.pch = v.pch;
    entry.sbk = v.sbk;
    // The count becomes the highest index plus one: "Nylon" at index 1 brings family 4 to 2. A gap
    // in the indexes would be counted as a voice.
    family.count = qMax<uint16_t>(family.count, uint16_t(v.index + 1));
}

void putDirectoryName(int entry, const char *name)
{
    TSoundBankDirEntry &e = gSoundbankDir[entry];
    e.id[0] = 'S';
    // Entry 2 gets the id S2. One character holds the digit, so entry has to be 0 to 9.
    e.id[1] = char('0' + entry);
    std::strncpy(e.name, name, SOUNDBANK_NAME_SIZE);
}

} // namespace

void fillChoosersCatalogue()
{
    std::memset(&gWavetable, 0, sizeof gWavetable);
    std::memset(gSoundbankDir, 0, sizeof gSoundbankDir);
    for (int f = 0; f < GM_FAMILIES; ++f)
        std::strncpy(gWavetable.families[f].name, kFamilyNames[f], GM_FAMILY_NAME_SIZE);
    for (const CatalogueVoice &v : kVoices)
        putVoice(v);
    for (int i = 0; i < GM_VOICES_PER_FAMILY; ++i) {
        // A named array keeps the characters alive during the call; putVoice() copies them.
        const QByteArray name = "Organ " + QByteArray::number(i);
        putVoice({name.constData(), 2, uint8_t(i), 1, uint8_t(i), 0});
    }
    putDirectoryName(0, "Factory");
    putDirectoryName(2, "Strings Bank");
}

const CatalogueVoice &catalogueVoice(uint8_t family, uint8_t index)
{
    for (const CatalogueVoice &v : kVoices) {
        if (v.family == family && v.index == index)
            return v;
    }
    // Ends the program, so no return follows. Family 2 also lands here, since its voices are not
    // in kVoices.
    qFatal("no catalogue voice %d/%d", family, index);
}
