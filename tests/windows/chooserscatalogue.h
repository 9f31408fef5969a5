#ifndef CHOOSERSCATALOGUE_H
#define CHOOSERSCATALOGUE_H

// A small voice catalogue and sound-bank directory for the voice chooser and
// the GM mixer, written entry by entry into gWavetable and gSoundbankDir:
//
// family 0 "Piano"   3 voices: "Grand" (bank 0, pch 0), "Bright" (0, 1),
//                    "Electric" (8, 4, sound bank 2)
// family 1 "Chrom"   no voices
// family 2 "Organ"   all 251 slots, "Organ 0" .. "Organ 250" (bank 1, pch = slot)
// family 4 "Guitar"  "Far Away" from sound bank 20, "Nylon" (2, 24)
// family 5 "String-Choir"  "First" and "Second", both bank 3, pch 7
// family 12 "Drumset" "Standard" (127, 0), "Room" (127, 8)
// Directory: entry 0 "Factory", entry 2 "Strings Bank".

#include <cstdint>

struct CatalogueVoice
{
    const char *name;
    uint8_t family;
    uint8_t index;
    uint8_t bank;
    uint8_t pch;
    uint8_t sbk;
};

// Clears gWavetable and gSoundbankDir and fills them as above.
void fillChoosersCatalogue();

// One entry of the catalogue above, by family and index (for the tables of
// expected values).
const CatalogueVoice &catalogueVoice(uint8_t family, uint8_t index);

#endif // CHOOSERSCATALOGUE_H
