#ifndef SIMULATEDMEMORIES_H
#define SIMULATEDMEMORIES_H

// The memories of the simulated module and the commands that reach them:
//
//   - program RAM (65536 bytes): read in chunks (0x26); filled from the
//     program area of the controller flash on request (0x25);
//   - controller flash, in sectors of their own sizes, erased to 0xFF: erased
//     by sector ranges (0x05), read in chunks (0x1E), and written through a
//     staging buffer: a chunk is staged (0x03) and then committed into a
//     sector range at an offset (0x06). Like real flash, a commit refuses to
//     program bytes that are not erased;
//   - DSP flash, reached through transfers: a start with an address (0x0E
//     read, 0x09 write), data chunks of 1..32768 bytes (0x28 request, 0x0A
//     data), a next-block command after every 131072 bytes (0x0C) and an end
//     (0x0B). The sound-bank directory (16 entries of 28 bytes) lies at
//     0x40000. Writes at some addresses are sound-bank requests, carried out
//     when the transfer ends (an interrupted one changes no entry):
//       - address 0 with data installs a bank: the image goes to the next
//         free place of the sound-bank area (from 0x800000, in 4 KB pages)
//         and its name (image bytes 444..459) into the first free directory
//         entry (one without name and id, or erased: all 0xFF); with all 16 entries in use the start is refused, and so is
//         an end without data;
//       - address n (1..15) without data removes bank n: its image is erased
//         and the entries above it move down one place, closing the gap;
//       - 0xFFFF without data removes every installed bank (entry 0, the
//         factory bank, stays).
//     Every other write is stored at its address as it comes.
//
// The protocol is kept strict, so that the editor's side is checked: a
// command out of turn (data without a start, a chunk crossing a block
// boundary, a next-block command before the block is full, a commit without
// a staged chunk, an address or length outside a memory) is answered with a
// NACK and changes nothing; lastRefusal() tells why.
//
// The commands are plain data in, answer out (handle), with no transport of
// their own; install() puts them behind a SimulatedModule, wherever that
// module runs. The command codes are written here from the module's command
// table, independently of the editor's.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class SimulatedModule;

class SimulatedMemories
{
public:
    enum Code : uint8_t {
        CpData = 0x03,
        StmFlashErase = 0x05,
        StmFlashWrite = 0x06,
        SamFlashWriteStart = 0x09,
        SamFlashData = 0x0A,
        SamFlashEnd = 0x0B,
        SamFlashNextBlock = 0x0C,
        SamFlashReadStart = 0x0E,
        StmFlashRead = 0x1E,
        CopyProgramsFromFlashToRam = 0x25,
        ReadProgramsRam = 0x26,
        SamFlashReadData = 0x28,
    };

    static constexpr uint8_t Ack = 0xAC;
    static constexpr uint8_t Nack = 0x53;
    static constexpr uint32_t ProgramRamSize = 65536;
    static constexpr uint32_t ProgramImageSize = 131072;   // bank and catalogue
    static constexpr uint32_t MaxChunk = 32768;            // largest frame payload
    static constexpr uint32_t DspBlock = 131072;
    static constexpr uint32_t SoundbankDirAddress = 0x40000;
    static constexpr uint32_t SoundbankDirSize = 16 * 28;
    static constexpr uint32_t SoundbankEntrySize = 28;
    static constexpr int SoundbankEntries = 16;
    // Where installed banks are placed, in pages of this size.
    static constexpr uint32_t SoundbankArea = 0x800000;
    static constexpr uint32_t SoundbankPage = 0x1000;
    // Sound-bank requests by address.
    static constexpr uint32_t InstallSoundbank = 0;
    static constexpr uint32_t RemoveAllSoundbanks = 0xFFFF;

    struct Sector {
        uint32_t address;
        uint32_t size;
    };

    // An area of the controller flash as the module's identification
    // describes it.
    struct Area {
        uint16_t sectorIni = 0;
        uint16_t sectorNum = 0;
        uint32_t address = 0;
        uint32_t size = 0;
    };

    struct Layout {
        QList<Sector> sectors;
        Area loader, sam, app, program;
        uint32_t dspFlashSize = 0;
    };

    // 1 MB of controller flash at 0x08000000 in sectors of 4 x 16 KB, 64 KB
    // and 7 x 128 KB: loader in sectors 0-1, programs and catalogue in
    // sector 5, DSP firmware in 6-7, application in 8-11; 16 MB of DSP flash.
    static Layout defaultLayout();

    explicit SimulatedMemories(const Layout &layout = defaultLayout(), uint16_t packetSize = 512);

    const Layout &layout() const { return m_layout; }

    // Largest chunk the module stages (also what its identification reports).
    uint16_t packetSize() const { return m_packetSize; }
    void setPacketSize(uint16_t size) { m_packetSize = size; }

    // The 60-byte identification block for this layout.
    QByteArray moduleInfo(uint16_t id = 0x5916) const;

    // --- answering commands ---
    struct Reply {
        uint8_t code = Ack;
        QByteArray data;
    };
    static bool handles(uint8_t code);
    static QList<uint8_t> codes();
    Reply handle(uint8_t code, const QByteArray &payload);
    // Why the last NACK was given (empty after a command that was accepted).
    QString lastRefusal() const { return m_refusal; }

    // Answers every command of codes() on `module` from these memories
    // (scripted answers of the module still take precedence).
    void install(SimulatedModule &module);

    // --- program RAM ---
    QByteArray &programRam() { return m_ram; }

    // --- controller flash ---
    QByteArray &controllerFlash() { return m_flash; }
    uint32_t flashBase() const;
    uint32_t flashSize() const { return uint32_t(m_flash.size()); }
    // Bytes at a flash address (empty when outside the flash).
    QByteArray flashAt(uint32_t address, uint32_t size) const;
    void setFlashAt(uint32_t address, const QByteArray &bytes);
    // The 131072 bytes of the program area.
    QByteArray programImage() const;
    void setProgramImage(const QByteArray &image);
    // Erase commands carried out, per sector.
    int eraseCount(int sector) const { return m_eraseCounts.value(sector); }
    QByteArray staged() const { return m_staged; }

    // --- DSP flash ---
    QByteArray &dspFlash() { return m_dsp; }
    QByteArray dspAt(uint32_t address, uint32_t size) const;
    void setDspAt(uint32_t address, const QByteArray &bytes);
    QByteArray soundbankDirectory() const { return dspAt(SoundbankDirAddress, SoundbankDirSize); }
    void setSoundbankDirectory(const QByteArray &directory);
    // One directory entry (28 bytes), and its parts.
    QByteArray soundbankEntry(int entry) const;
    // The name up to its first NUL (empty for a free entry).
    QByteArray soundbankEntryName(int entry) const;
    // Where the entry's image lies in the DSP flash (its flash page).
    uint32_t soundbankImageAddress(int entry) const;

    enum class DspState { Idle, Reading, Writing };
    DspState dspState() const { return m_dspState; }
    // The DSP-flash transfers ended (start address and bytes moved).
    struct DspTransfer {
        bool write = false;
        uint32_t address = 0;
        uint32_t bytes = 0;
        int nextBlocks = 0;
    };
    const QList<DspTransfer> &dspTransfersEnded() const { return m_dspEnded; }

private:
    Reply refuse(const QString &why);
    Reply ack(const QByteArray &data = QByteArray());
    int sectorCount() const { return int(m_layout.sectors.size()); }
    bool sectorRange(uint32_t ini, uint32_t num, uint32_t *address, uint32_t *size) const;

    Reply readRam(const QByteArray &payload);
    Reply copyFlashToRam(const QByteArray &payload);
    Reply eraseFlash(const QByteArray &payload);
    Reply stage(const QByteArray &payload);
    Reply commit(const QByteArray &payload);
    Reply readFlash(const QByteArray &payload);
    Reply dspStart(bool write, const QByteArray &payload);
    Reply dspReadData(const QByteArray &payload);
    Reply dspWriteData(const QByteArray &payload);
    Reply dspNextBlock(const QByteArray &payload);
    Reply dspEnd(const QByteArray &payload);

    // Sound-bank requests (simulatedsoundbanks.cpp).
    int freeSoundbankEntry() const;
    uint32_t nextSoundbankImageAddress() const;
    Reply installSoundbank();
    void removeSoundbank(int entry);
    void eraseSoundbankImage(int entry);

    Layout m_layout;
    uint16_t m_packetSize;
    QString m_refusal;

    QByteArray m_ram;
    QByteArray m_flash;
    QByteArray m_staged;
    QHash<int, int> m_eraseCounts;

    QByteArray m_dsp;
    DspState m_dspState = DspState::Idle;
    DspTransfer m_transfer;
    uint32_t m_dspPosition = 0;
    uint32_t m_blockCount = 0;
    QList<DspTransfer> m_dspEnded;
};

#endif // SIMULATEDMEMORIES_H
