/*
 * Gives refresh tests known program data and a record of what the window emits while showing it.
 * Bytes are written into the program structures by offset, and a generated bank lets a missed
 * field show, since neighbouring programs differ in it. RefreshWindow prepares the form and the
 * bank first and attaches the spy last, so only later signals count; the quiet check then reads
 * the spy's list and the frames the fixture has sent.
 */
#include "refreshsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cstring>

#include "qmydial.h"
#include "qmyrangeslider.h"
#include "zorform.h"
#include "zorformui.h"

namespace refreshtest {

// Offsets count bytes from the start of the program and are not checked; callers keep them below
// sizeof(TProgram).
uint8_t byteAt(int offset)
{
    return reinterpret_cast<const uint8_t *>(gCurrentProgram)[offset];
}

void setByte(int offset, int value)
{
    reinterpret_cast<uint8_t *>(gCurrentProgram)[offset] = uint8_t(value);
}

int u16At(int offset)
{
    return byteAt(offset) | (byteAt(offset + 1) << 8);
}

// Low byte first: 4393 (0x1129) stores 41 at offset and 17 after it; bits above 15 are dropped.
void setU16(int offset, int value)
{
    setByte(offset, value & 0xFF);
    setByte(offset + 1, (value >> 8) & 0xFF);
}

void setProgramByte(int program, int offset, int value)
{
    reinterpret_cast<uint8_t *>(&gPrograms.programs[program])[offset] = uint8_t(value);
}

namespace {

// The colour keys that have a name (16 has none).
const int kColourKeys[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19};

// Runs of shown fields of the program: bytes from..to (14-bit values at
// every second byte when u16), each with values 0 .. count - 1.
struct Fields
{
    int from;
    // Inclusive. In u16 runs this is the low byte of the last value: 294 to 300 holds four values
    // and ends at byte 301.
    int to;
    int count;
    bool u16;
};

// Bytes in no row stay zero unless variedProgram sets them separately, as it does for the ranges
// and packed bytes.
const Fields kShownFields[] = {
    {16, 18, 2, false},    // part on
    {19, 19, 13, false},   {23, 23, 13, false},  {27, 27, 13, false},   // families
    {20, 20, 251, false},  {24, 24, 251, false}, {28, 28, 251, false},  // voices
    {21, 22, 128, false},  {25, 26, 128, false}, {29, 30, 128, false},  // bank, program
    {31, 36, 128, false},  // volume, reverb send
    {37, 39, 97, false},   // shift
    {40, 48, 128, false},  // tune, pan, chorus send
    {49, 51, 2, false},    // insert
    {64, 66, 2, false},    // sustain
    {67, 67, 16, false},   // morphing control bits
    {68, 70, 3, false},    // morphing slots
    {71, 73, 128, false},  {75, 77, 128, false}, {79, 81, 128, false},  // envelopes
    {83, 91, 128, false},  // cutoff, dynamic filter, resonance
    {92, 94, 2, false},    // modulation source
    {293, 293, 5, false},  {294, 300, 16384, true},
    {302, 302, 2, false},  {303, 311, 16384, true},
    {313, 313, 2, false},  {314, 314, 6, false},  {315, 321, 16384, true},
    {323, 323, 2, false},  {324, 327, 8, false},  {328, 350, 16384, true},
    {352, 352, 2, false},  {353, 353, 5, false},  {354, 354, 2, false},  {355, 363, 16384, true},
    {365, 365, 2, false},  {366, 372, 16384, true}, {374, 374, 5, false},
    {375, 375, 2, false},  {376, 376, 4, false},  {377, 377, 2, false},  {378, 388, 16384, true},
    {390, 392, 2, false},  {393, 395, 16384, true},
    {397, 398, 2, false},  {399, 407, 16384, true},
    {409, 409, 2, false},  {410, 410, 128, false}, {411, 411, 2, false}, {412, 412, 12, false},
    {413, 415, 128, false},
    {417, 417, 2, false},
    {421, 421, 2, false},  {422, 422, 3, false},  {423, 423, 8, false},  {424, 429, 128, false},
    {437, 437, 2, false},  {438, 438, 3, false},  {439, 439, 128, false}, {440, 440, 8, false},
    {442, 442, 8, false},  {443, 449, 128, false},
    {454, 462, 128, false}, // drawbars
    {463, 463, 32, false}, {464, 464, 16, false}, {467, 469, 128, false},
    {470, 470, 97, false}, // organ shift
    {485, 509, 128, false}, {510, 510, 2, false},
};

} // namespace

TProgram variedProgram(int n)
{
    TProgram program;
    std::memset(&program, 0, sizeof program);
    auto *bytes = reinterpret_cast<uint8_t *>(&program);

    const QByteArray name = QStringLiteral("Varied %1").arg(n).toUtf8();
    std::memcpy(program.name, name.constData(), size_t(name.size()));

    // A step that is no multiple of the count moves every field at every
    // program; fields of two values alternate.
    for (const Fields &fields : kShownFields) {
        for (int offset = fields.from; offset <= fields.to; offset += fields.u16 ? 2 : 1) {
            // Counts 251 and 16384 step by 83 and 4099, smaller ones by 1, 3 or 5 depending on the
            // offset.
            const int step = fields.count > 200 ? 4099 % fields.count : 1 + 2 * (offset % 3);
            // A step divisible by the count would leave the field still, so 1 replaces it: offset
            // 70 with count 3 has step 3, and takes 1, 2, 0 in programs 0, 1, 2. At offset 294,
            // program 1 gets 4099 + 294 = 4393.
            const int value = (n * (step % fields.count == 0 ? 1 : step) + offset) % fields.count;
            bytes[offset] = uint8_t(value & 0xFF);
            if (fields.u16)
                bytes[offset + 1] = uint8_t(value >> 8);
        }
    }

    // Ranges with the low end below the high end, both ends moving.
    for (int p = 0; p < 3; ++p) {
        // Low ends stay within 0..59 and high ends within 64..126, so they cannot cross even after
        // wrapping: program 9 starts with 3 and 109.
        bytes[52 + 2 * p] = uint8_t((n * 7 + p) % 60);
        bytes[53 + 2 * p] = uint8_t(64 + (n * 5 + p) % 63);
        bytes[58 + 2 * p] = uint8_t((n * 11 + p) % 60);
        bytes[59 + 2 * p] = uint8_t(64 + (n * 3 + p) % 63);
    }
    // The index walks the listed keys, so program 13 gets 15 and program 14 gets 17.
    bytes[292] = uint8_t(kColourKeys[n % 17]);
    // Two fields share this byte: bit 0 alternates, bits 4 and 5 hold 0 to 2. Program 5 gets 1 |
    // 32 = 33.
    bytes[416] = uint8_t((n % 2) | ((n % 3) << 4));
    // Bit 0 alternates below a 7-bit value: program 1 gets 1 | (42 << 1) = 85.
    bytes[453] = uint8_t((n % 2) | (((n * 37 + 5) % 128) << 1));
    const int vibratoChorus[] = {0, 26, 51, 77, 102, 127};
    bytes[465] = uint8_t(vibratoChorus[n % 6]);
    const int speeds[] = {0, 64, 127};
    bytes[466] = uint8_t(speeds[n % 3]);
    return program;
}

void fillVariedBank()
{
    for (int n = 0; n < MAX_PROGRAMS; ++n)
        gPrograms.programs[n] = variedProgram(n);
    gPrograms.setup.mainVolume = 101;
    gPrograms.setup.gmVolume = 37;
    setCurrentProgram(0);
}

void prepareForm(ZorForm &window)
{
    window.setupEqPlot();
}

// Each widget is connected by the first type below that matches; widgets created later are not
// heard. The spy is the context of every connection, so destroying it ends them.
ChangeSpy::ChangeSpy(ZorForm &window)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (auto *dial = qobject_cast<QMyAbstractSlider *>(widget)) {
            connect(dial, &QMyAbstractSlider::valueChanged, this, [this, dial] { note(dial, "valueChanged"); });
        } else if (auto *range = qobject_cast<QMyRangeSlider *>(widget)) {
            connect(range, &QMyRangeSlider::lowValueChange, this, [this, range] { note(range, "lowValueChange"); });
            connect(range, &QMyRangeSlider::highValueChange, this,
                    [this, range] { note(range, "highValueChange"); });
        } else if (auto *slider = qobject_cast<QAbstractSlider *>(widget)) {
            connect(slider, &QAbstractSlider::valueChanged, this, [this, slider] { note(slider, "valueChanged"); });
        } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { note(box, "currentIndexChanged"); });
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // The inner edit of an editable list is left out, as the list itself is watched.
            if (edit != window.form()->programLineEdit && !qobject_cast<QComboBox *>(edit->parentWidget()))
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { note(edit, "textChanged"); });
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // A program button that loses its check to the current one says
            // so; the window acts on clicks of the program list only.
            if (button->parentWidget() == window.form()->programsScrollAreaWidgetContents)
                connect(button, &QAbstractButton::clicked, this, [this, button] { note(button, "clicked"); });
            else if (button->isCheckable())
                connect(button, &QAbstractButton::toggled, this, [this, button] { note(button, "toggled"); });
        }
    }
    connect(&window, &ZorForm::voiceChanged, this, [this, &window] { note(&window, "voiceChanged"); });
    connect(&window, &ZorForm::voiceVariation, this, [this, &window] { note(&window, "voiceVariation"); });
    connect(&window, &ZorForm::voiceVariation16, this, [this, &window] { note(&window, "voiceVariation16"); });
    connect(&window, &ZorForm::setupVariation, this, [this, &window] { note(&window, "setupVariation"); });
    connect(&window, &ZorForm::organVariation, this, [this, &window] { note(&window, "organVariation"); });
}

// Runs before the fixture is built because m_colourNames is declared ahead of it; keep that order.
// Names already filled are kept.
RefreshWindow::ColourNames::ColourNames()
{
    if (gColorNames.isEmpty())
        initColorNames();
}

RefreshWindow::RefreshWindow(Bank bank)
{
    prepareForm(window());
    if (bank == VariedBank) {
        fillVariedBank();
    } else {
        initAllPrograms();
        setCurrentProgram(0);
    }
    m_spy = std::make_unique<ChangeSpy>(window());
}

RefreshWindow::~RefreshWindow()
{
    // Dropping the spy first keeps the bank reset out of its record. The window still exists here;
    // the fixture is destroyed after this body.
    m_spy.reset();
    initAllPrograms();
    setCurrentProgram(0);
}

// Signals are checked before frames, so why names only the senders when both occurred; on success
// it is left untouched. Nothing is cleared, so a recorded signal also fails later calls until
// spy().clear().
bool RefreshWindow::quiet(QString *why)
{
    WindowFixture::settle();
    if (m_spy->count() > 0) {
        *why = m_spy->senders().join(QLatin1Char(' '));
        return false;
    }
    if (!fixture.sent().isEmpty()) {
        *why = QStringLiteral("%1 frames sent").arg(fixture.sent().size());
        return false;
    }
    return true;
}

// A failing QVERIFY2 returns from this function only, so the calling test goes on.
void RefreshTest::verifyQuiet()
{
    QString why;
    QVERIFY2(r->quiet(&why), qPrintable(why));
}

// Order and repeats are kept, so count() is the number of signals, not of widgets.
void ChangeSpy::note(QObject *sender, const char *what)
{
    m_senders.append(sender->objectName() + QLatin1Char('.') + QLatin1String(what));
}

} // namespace refreshtest
