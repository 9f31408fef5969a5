/*
 * Parses descriptor text into a catalogue of voices grouped by family, merges such catalogues into
 * gWavetable and answers lookups from it. In each family the voices in use fill the slots from 0
 * up to count: parsing and merging append at count, and removal closes the gap it makes. The sbk
 * number ties a voice to its sound bank, so taking out one bank's voices also lowers the number on
 * voices of higher banks. Family names are separate from all this: initFamilyNames writes them,
 * and only into gWavetable.
 */
#include "wavetable.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QRegularExpression>
#include <QStringView>
#include <QTextStream>

#include <cstring>

TGmWavetable gWavetable;

namespace {

const char *const kFamilyNames[GM_FAMILIES] = {
    "Piano", "Chrom", "Organ", "Accordion", "Guitar", "String-Choir", "Brass",
    "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX", "Drumset",
};

const QRegularExpression &voiceLineExpression()
{
    // Built once, on the first call. Twenty numbers come first, of which the parser reads captures
    // 1 to 3; capture 21 is the name, which takes the rest of the line and so may contain commas.
    static const QRegularExpression re(QStringLiteral(
        "^\\$\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
        "\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
        "\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
        "\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
        "\\s*,\\s*(.+)$"));
    return re;
}

const QRegularExpression &drumLineExpression()
{
    // Captures 1 and 2 are the index and the program number, 3 and 4 are matched but not read, and
    // 5 is the name.
    static const QRegularExpression re(QStringLiteral(
        "^\\!\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(.+)$"));
    return re;
}

// The low 8 bits of an unsigned decimal of any length. Working modulo 256 at
// every step gives the same result as the full number would, and no digit
// run can overflow.
uint8_t low8Bits(QStringView digits)
{
    // For "300" the value goes 3, 30, 44, and 44 is 300 modulo 256.
    unsigned value = 0;
    for (QChar c : digits) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            value = (value * 10u + (u - '0')) & 0xFFu;
    }
    return uint8_t(value);
}

// The catalogue holds bank and program-change numbers of 0..127 only (the
// module's own range); its check refuses anything above.
bool fitsCatalogue(uint8_t number)
{
    return number < 128;
}

// Writes at most 14 bytes of the name's UTF-8 form (possibly cutting a
// character) and NUL-pads the rest of the 15-byte field.
void writeVoiceName(TGmVoice &voice, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    const int n = qMin<int>(int(utf8.size()), GM_VOICE_NAME_MAX);
    std::memset(voice.name, 0, sizeof voice.name);
    std::memcpy(voice.name, utf8.constData(), size_t(n));
}

QString decodeUtf8(const char *bytes, int maxSize)
{
    // The length ends at the first NUL or at maxSize, so a field filled to its last byte is read
    // without running into the one behind it.
    return QString::fromUtf8(bytes, int(qstrnlen(bytes, uint(maxSize))));
}

bool validFamily(uint8_t family)
{
    return family < GM_FAMILIES;
}

// Tests against the slot array, not against count: a free slot passes, and the lookups then return
// whatever it holds.
bool validSlot(uint8_t family, uint16_t voice)
{
    return family < GM_FAMILIES && voice < GM_VOICES_PER_FAMILY;
}

// Number of slots of a family that are in use, bounded by the slot array
// in case the count came from a damaged image.
int usedSlots(const TGmFamily &family)
{
    return qMin<int>(family.count, GM_VOICES_PER_FAMILY);
}

// Takes the voice in the given slot out of its family: the voices behind
// it move one slot down unchanged and the last used slot is cleared.
void removeVoice(TGmFamily &family, int slot)
{
    // Needs slot to be below usedSlots, which both callers test in their loop condition. The
    // reference is to the slot itself, which the moves below overwrite, so the log line has to
    // come first.
    const TGmVoice &voice = family.voices[slot];
    qDebug() << "Rimosso suono - sbk:" << int(voice.sbk) << "voice:" << slot;
    const int count = usedSlots(family);
    // With count 5 and slot 2, slots 3 and 4 move to 2 and 3, slot 4 is cleared and count becomes
    // 4. The num of a moved voice moves with it, so it can differ from the slot afterwards.
    for (int i = slot; i + 1 < count; ++i)
        family.voices[i] = family.voices[i + 1];
    std::memset(&family.voices[count - 1], 0, sizeof(TGmVoice));
    family.count = uint16_t(count - 1);
}

} // namespace

void parseVoiceDescriptor(QIODevice *device, TGmWavetable *out, uint8_t sbk)
{
    if (!device || !out)
        return;

    // Clears family names along with voices and counts. Parsing straight into gWavetable would
    // therefore leave its families nameless until initFamilyNames runs again.
    std::memset(out, 0, sizeof(TGmWavetable));

    QTextStream in(device);
    in.setEncoding(QStringConverter::Utf8);

    while (!in.atEnd()) {
        const QString line = in.readLine();

        // The marker must be the very first character; a line that begins with anything else, a
        // blank included, matches neither branch and is ignored.
        if (line.startsWith(QLatin1Char('!'))) {
            qDebug() << "str:" << line;
            const QRegularExpressionMatch m = drumLineExpression().match(line);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(5).simplified();
            const uint8_t index = low8Bits(m.capturedView(1));
            const uint8_t pch = low8Bits(m.capturedView(2));
            // A drum set the catalogue cannot hold is skipped like a
            // malformed line: it would make the whole catalogue fail its
            // check once read back from the module.
            if (!fitsCatalogue(pch)) {
                qDebug() << "Drumset out of range, skipped:" << name << "pch" << int(pch);
                continue;
            }

            TGmFamily &family = out->families[GM_DRUM_FAMILY];
            const int c = family.count;
            // Once the family holds 251 sets, further lines are only logged. The family byte is
            // not written here and stays 0 from the clearing above.
            if (c < GM_VOICES_PER_FAMILY) {
                TGmVoice &voice = family.voices[c];
                writeVoiceName(voice, name);
                voice.num = uint8_t(c);
                voice.bank = 0;
                voice.pch = pch;
                voice.sbk = sbk;
                family.count = uint16_t(c + 1);
            }
            qDebug() << "Drumset" << name << "idx:" << int(index) << "pch" << int(pch);
        } else if (line.startsWith(QLatin1Char('$'))) {
            const QRegularExpressionMatch m = voiceLineExpression().match(line);
            if (!m.hasMatch()) {
                qDebug() << "Parsing error (gm voice)!";
                continue;
            }
            const QString name = m.captured(21).simplified();
            const uint8_t familyIndex = low8Bits(m.capturedView(3));
            const uint8_t bank = low8Bits(m.capturedView(1));
            const uint8_t pch = low8Bits(m.capturedView(2));

            // Family 12 is filled from '!' lines alone, so a '$' line can only enter families 0 to
            // 11. The test sees the low 8 bits: 259 arrives as 3 and passes.
            if (familyIndex >= GM_DRUM_FAMILY)
                continue;
            // As for drum sets: a bank or program number the catalogue
            // cannot hold costs only this line.
            if (!fitsCatalogue(bank) || !fitsCatalogue(pch)) {
                qDebug() << "Parsing error (gm voice)!" << "bank" << int(bank) << "pch" << int(pch)
                         << "out of range";
                continue;
            }
            TGmFamily &family = out->families[familyIndex];
            const int c = family.count;
            // A full family drops its further voices without a log line; the other families go on
            // filling.
            if (c >= GM_VOICES_PER_FAMILY)
                continue;

            TGmVoice &voice = family.voices[c];
            writeVoiceName(voice, name);
            voice.family = familyIndex;
            voice.num = uint8_t(c);
            voice.bank = bank;
            voice.pch = pch;
            voice.sbk = sbk;
            family.count = uint16_t(c + 1);

            qDebug() << "Voice" << name << "[" << c << "]";
            qDebug() << "group" << int(familyIndex);
            qDebug() << "num" << c;
            qDebug() << "bank" << int(bank);
            qDebug() << "pch" << int(pch);
            qDebug() << "sbk" << int(sbk);
        }
    }

    qDebug() << "Totale suoni per famiglia:";
    for (const TGmFamily &family : out->families)
        qDebug() << decodeUtf8(family.name, GM_FAMILY_NAME_SIZE) << "[" << family.count << "]";
}

void parseVoiceDescriptorData(const char *data, int size, TGmWavetable *out, uint8_t sbk)
{
    if (!out)
        return;
    // No bytes at all read as an empty text.
    const QByteArray bytes = (data && size > 0) ? QByteArray::fromRawData(data, size) : QByteArray();
    // The bytes still belong to the caller, as fromRawData does not copy them. Parsing ends before
    // this function returns, so they need to stay valid only for the call.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    parseVoiceDescriptor(&buffer, out, sbk);
}

// Appends the source's voices to the same families of gWavetable and does not look for duplicates:
// merging one source twice enters its voices twice, as far as there is room. The source must be
// another catalogue, because with gWavetable itself from.count would grow with each append until
// the family is full.
void addSoundbankVoicesToWavetable(const TGmWavetable *source)
{
    if (!source)
        return;

    for (int f = 0; f < GM_FAMILIES; ++f) {
        const TGmFamily &from = source->families[f];
        TGmFamily &to = gWavetable.families[f];
        for (int i = 0; i < from.count && i < GM_VOICES_PER_FAMILY; ++i) {
            const int d = to.count;
            if (d >= GM_VOICES_PER_FAMILY)
                continue;
            const TGmVoice &src = from.voices[i];
            TGmVoice &dst = to.voices[d];
            // 14 bytes, NUL-padded from the source's first NUL on; the
            // 15th byte of the slot is left as it is.
            const size_t n = qstrnlen(src.name, GM_VOICE_NAME_MAX);
            std::memset(dst.name, 0, GM_VOICE_NAME_MAX);
            std::memcpy(dst.name, src.name, n);
            dst.family = src.family;
            dst.bank = src.bank;
            dst.pch = src.pch;
            dst.sbk = src.sbk;
            // The number is the slot in the target, not the one in the source: if the family
            // already has 40 voices, the first one added gets 40.
            dst.num = uint8_t(d);
            to.count = uint16_t(d + 1);
        }
    }
}

void initFamilyNames()
{
    for (int f = 0; f < GM_FAMILIES; ++f) {
        char *name = gWavetable.families[f].name;
        // "String-Choir" is exactly 12 bytes and fills the field with no NUL, so readers have to
        // bound the length as familyName does. Shorter names rely on this clearing for their end.
        std::memset(name, 0, GM_FAMILY_NAME_SIZE);
        std::memcpy(name, kFamilyNames[f], qMin<size_t>(std::strlen(kFamilyNames[f]), GM_FAMILY_NAME_SIZE));
    }
}

void removeAllSoundbankVoices()
{
    for (TGmFamily &family : gWavetable.families) {
        int slot = 0;
        // After a removal the next voice sits in the same slot, so slot advances only past voices
        // that stay. The bound is read anew on each turn because the count shrinks.
        while (slot < usedSlots(family)) {
            if (family.voices[slot].sbk != 0)
                removeVoice(family, slot);
            else
                ++slot;
        }
    }
}

void removeSoundbankVoices(uint8_t sbk)
{
    if (sbk >= SOUNDBANK_DIR_ENTRIES)
        return;
    qDebug() << "Rimuovo soundbank n:" << int(sbk);

    bool found = false;
    for (const TGmFamily &family : gWavetable.families) {
        for (int slot = 0; slot < usedSlots(family) && !found; ++slot)
            found = family.voices[slot].sbk == sbk;
    }
    if (!found)
        return;

    qDebug() << "ci sono dei suoni nel soundbank da rimuovere";
    for (TGmFamily &family : gWavetable.families) {
        int slot = 0;
        while (slot < usedSlots(family)) {
            TGmVoice &voice = family.voices[slot];
            if (voice.sbk == sbk) {
                removeVoice(family, slot);
            } else {
                // Closes the gap in the bank numbers: when bank 2 goes, 1 stays, 3 becomes 2 and 4
                // becomes 3. Each remaining voice is lowered once at most, as slot then moves past
                // it.
                if (voice.sbk > sbk)
                    voice.sbk = uint8_t(voice.sbk - 1);
                ++slot;
            }
        }
    }
}

bool checkWavetable(const TGmWavetable *wavetable)
{
    if (!wavetable)
        return false;
    for (const TGmFamily &family : wavetable->families) {
        // A family may be full: the parser and the merge fill up to 251.
        if (family.count > GM_VOICES_PER_FAMILY)
            return false;
        // Goes over all 251 slots, not just those in use, so leftover bytes such as 0xFF in a free
        // slot fail the catalogue too. That is why removeVoice clears the slot it frees and the
        // parser starts from zeros.
        for (const TGmVoice &voice : family.voices) {
            if (voice.bank >= 128 || voice.pch >= 128 || voice.sbk >= SOUNDBANK_DIR_ENTRIES)
                return false;
        }
    }
    return true;
}

QString familyName(uint8_t family)
{
    if (!validFamily(family))
        return QString();
    return decodeUtf8(gWavetable.families[family].name, GM_FAMILY_NAME_SIZE);
}

uint16_t familyVoiceCount(uint8_t family)
{
    if (!validFamily(family))
        return 0;
    return gWavetable.families[family].count;
}

QString voiceName(uint8_t family, uint16_t voice)
{
    // Only an index outside the arrays gives "Unavailable"; a cleared slot gives an empty text.
    if (!validSlot(family, voice))
        return QStringLiteral("Unavailable");
    return decodeUtf8(gWavetable.families[family].voices[voice].name, GM_VOICE_NAME_SIZE);
}

uint8_t voiceBank(uint8_t family, uint16_t voice)
{
    // 0 is also a valid bank number, so the result alone does not tell a caller that the index was
    // out of range.
    return validSlot(family, voice) ? gWavetable.families[family].voices[voice].bank : 0;
}

uint8_t voiceNumber(uint8_t family, uint16_t voice)
{
    return validSlot(family, voice) ? gWavetable.families[family].voices[voice].num : 0;
}

uint8_t voicePch(uint8_t family, uint16_t voice)
{
    return validSlot(family, voice) ? gWavetable.families[family].voices[voice].pch : 0;
}

uint8_t voiceSoundbank(uint8_t family, uint16_t voice)
{
    return validSlot(family, voice) ? gWavetable.families[family].voices[voice].sbk : 0;
}

// Tries the families from 0 up, so a pair present in two of them is answered with the lower one.
// The result 13 is no valid family and means that no family matched.
uint8_t findVoiceFamily(uint8_t bank, uint16_t pch)
{
    for (int f = 0; f < GM_FAMILIES; ++f) {
        if (findVoiceIndex(uint8_t(f), bank, pch) < GM_VOICES_PER_FAMILY)
            return uint8_t(f);
    }
    return GM_FAMILIES;
}

// Returns the lowest matching slot, or 251, one past the last slot, which is what findVoiceFamily
// tests for. pch is compared in full width: 300 matches nothing rather than being cut to 44.
uint16_t findVoiceIndex(uint8_t family, uint8_t bank, uint16_t pch)
{
    if (!validFamily(family))
        return GM_VOICES_PER_FAMILY;
    const TGmFamily &f = gWavetable.families[family];
    for (int i = 0; i < GM_VOICES_PER_FAMILY; ++i) {
        if (f.voices[i].bank == bank && f.voices[i].pch == pch)
            return uint16_t(i);
    }
    return GM_VOICES_PER_FAMILY;
}
