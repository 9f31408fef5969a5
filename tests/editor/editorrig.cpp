#include "editorrig.h"

#include <cstring>

EditorRig::EditorRig()
    : m_previousLink(gMidiUtils)
{
    // The identification describes the memories' flash and chunk size.
    controls.describe(memories);
    memories.install(rig.module());
    controls.install(rig.module());
    gMidiUtils = &link;
    window = std::make_unique<ZorForm>(nullptr, &prompts);
}

EditorRig::~EditorRig()
{
    window.reset();
    gMidiUtils = m_previousLink;
}

QList<int> EditorRig::codes()
{
    QList<int> out;
    for (const SimulatedModule::Command &c : rig.module().commands())
        out.append(c.code);
    return out;
}

QByteArray EditorRig::bankImage(int seed)
{
    // 128 programs of 511 bytes and the 16-byte set-up, then spare bytes,
    // then the header: "VMODULE", 0, version 1.1, two zero bytes and the
    // big-endian sum of bytes 0..65531.
    QByteArray bank(65536, '\0');
    for (int i = 0; i < 128 * 511 + 16; ++i)
        bank[i] = char((i * 3 + seed * 29 + (i / 511)) & 0x7F);
    bank.replace(65520, 12, QByteArray("VMODULE\0\x01\x01\0\0", 12));
    uint32_t sum = 0;
    for (int i = 0; i < 65532; ++i)
        sum += uint8_t(bank[i]);
    bank[65532] = char(sum >> 24);
    bank[65533] = char(sum >> 16);
    bank[65534] = char(sum >> 8);
    bank[65535] = char(sum);
    return bank;
}

QByteArray EditorRig::catalogueImage(int voices)
{
    // 13 families of 5034 bytes: a 12-byte name, 251 voices of 20 bytes
    // (name 15, family, number, bank, program change, sound bank) and the
    // count; 94 free bytes at the end.
    static const char *const names[13] = {"Piano", "Chrom", "Organ", "Accordion", "Guitar", "String-Choir", "Brass",
                                          "Sax-Flute", "Pad", "Synth", "Ethnic", "Bass-FX", "Drumset"};
    QByteArray image(65536, '\0');
    for (int f = 0; f < 13; ++f) {
        const int family = f * 5034;
        image.replace(family, int(std::strlen(names[f])), names[f]);
    }
    for (int v = 0; v < voices; ++v) {
        const int at = 12 + v * 20;
        const QByteArray name = QStringLiteral("V-%1").arg(v, 3, 10, QLatin1Char('0')).toLatin1();
        image.replace(at, name.size(), name);
        image[at + 15] = 0;
        image[at + 16] = char(v);
        image[at + 17] = 0;
        image[at + 18] = char(v);
        image[at + 19] = 0;
    }
    image[5032] = char(voices & 0xFF);
    image[5033] = char(voices >> 8);
    return image;
}

QByteArray EditorRig::soundbankDirectory(const QByteArray &name)
{
    QByteArray dir(16 * 28, '\0');
    const auto entry = [&dir](int n, const QByteArray &id, uint16_t size, const QByteArray &entryName) {
        const int at = n * 28;
        dir.replace(at, 2, id);
        dir[at + 2] = char(size & 0xFF);
        dir[at + 3] = char(size >> 8);
        dir.replace(at + 12, entryName.size(), entryName);
    };
    entry(0, "FB", 100, "Factory");
    entry(1, "UB", 42, name);
    return dir;
}
