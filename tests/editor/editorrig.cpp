/*
 * Builds the window fixture with simulated controls installed on its module, and supplies test
 * data and a command log.
 */
#include "editorrig.h"

EditorRig::EditorRig()
    : WindowFixture(512, 10)
{
    controls.describe(memories());
    controls.install(module());
}

QList<int> EditorRig::codes()
{
    QList<int> out;
    for (const SimulatedModule::Command &c : module().commands())
        out.append(c.code);
    return out;
}

QByteArray EditorRig::soundbankDirectory(const QByteArray &name)
{
    QByteArray dir(16 * 28, '\0');
    // Sizes go low byte first: 100 is stored as 64 00. `entryName` must fit in the 16 bytes after
    // offset 12, or it runs into the next entry.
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
