#include "refreshsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSlider>

#include <cstring>

#include "qmydial.h"
#include "qmyparametriceqplot.h"
#include "qmyrangeslider.h"
#include "zorform.h"
#include "zorformui.h"

namespace refreshtest {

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

// One shown field of the program: its offset, whether it is a 14-bit value,
// and the count of its values (0 .. count - 1).
struct Field
{
    int offset;
    bool u16;
    int count;
};

QList<Field> shownFields()
{
    QList<Field> fields;
    const auto bytes = [&](int from, int to, int count) {
        for (int o = from; o <= to; ++o)
            fields.append({o, false, count});
    };
    const auto words = [&](int from, int to) {
        for (int o = from; o <= to; o += 2)
            fields.append({o, true, 16384});
    };
    bytes(16, 18, 2);                       // part on
    for (int p = 0; p < 3; ++p) {
        bytes(19 + 4 * p, 19 + 4 * p, 13);  // family
        bytes(20 + 4 * p, 20 + 4 * p, 251); // voice
        bytes(21 + 4 * p, 22 + 4 * p, 128); // bank, program
    }
    bytes(31, 36, 128);                     // volume, reverb send
    bytes(37, 39, 97);                      // shift
    bytes(40, 48, 128);                     // tune, pan, chorus send
    bytes(49, 51, 2);                       // insert
    bytes(64, 66, 2);                       // sustain
    bytes(67, 67, 16);                      // morphing control bits
    bytes(68, 70, 3);                       // morphing slots
    for (int p = 0; p < 3; ++p)
        bytes(71 + 4 * p, 73 + 4 * p, 128); // envelope
    bytes(83, 91, 128);                     // cutoff, dynamic filter, resonance
    bytes(92, 94, 2);                       // modulation source
    bytes(293, 293, 5);
    words(294, 300);
    bytes(302, 302, 2);
    words(303, 311);
    bytes(313, 313, 2);
    bytes(314, 314, 6);
    words(315, 321);
    bytes(323, 323, 2);
    bytes(324, 327, 8);
    words(328, 350);
    bytes(352, 352, 2);
    bytes(353, 353, 5);
    bytes(354, 354, 2);
    words(355, 363);
    bytes(365, 365, 2);
    words(366, 372);
    bytes(374, 374, 5);
    bytes(375, 375, 2);
    bytes(376, 376, 4);
    bytes(377, 377, 2);
    words(378, 388);
    bytes(390, 392, 2);
    words(393, 395);
    bytes(397, 398, 2);
    words(399, 407);
    bytes(409, 409, 2);
    bytes(410, 410, 128);
    bytes(411, 411, 2);
    bytes(412, 412, 12);
    bytes(413, 415, 128);
    bytes(417, 417, 2);
    bytes(421, 421, 2);
    bytes(422, 422, 3);
    bytes(423, 423, 8);
    bytes(424, 429, 128);
    bytes(437, 437, 2);
    bytes(438, 438, 3);
    bytes(439, 439, 128);
    bytes(440, 440, 8);
    bytes(442, 442, 8);
    bytes(443, 449, 128);
    bytes(454, 462, 128);                   // drawbars
    bytes(463, 463, 32);
    bytes(464, 464, 16);
    bytes(467, 469, 128);
    bytes(470, 470, 97);                    // organ shift
    bytes(485, 509, 128);
    bytes(510, 510, 2);
    return fields;
}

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
    for (const Field &field : shownFields()) {
        const int step = field.count > 200 ? 4099 % field.count : 1 + 2 * (field.offset % 3);
        int value = (n * (step % field.count == 0 ? 1 : step) + field.offset) % field.count;
        if (field.u16) {
            bytes[field.offset] = uint8_t(value & 0xFF);
            bytes[field.offset + 1] = uint8_t(value >> 8);
        } else {
            bytes[field.offset] = uint8_t(value);
        }
    }

    // Ranges with the low end below the high end, both ends moving.
    for (int p = 0; p < 3; ++p) {
        bytes[52 + 2 * p] = uint8_t((n * 7 + p) % 60);
        bytes[53 + 2 * p] = uint8_t(64 + (n * 5 + p) % 63);
        bytes[58 + 2 * p] = uint8_t((n * 11 + p) % 60);
        bytes[59 + 2 * p] = uint8_t(64 + (n * 3 + p) % 63);
    }
    bytes[292] = uint8_t(kColourKeys[n % 17]);
    bytes[416] = uint8_t((n % 2) | ((n % 3) << 4));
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

QList<DialRange> dialRanges()
{
    QList<DialRange> ranges = {
        {"organShiftDial", -48, 48}, {"shiftDial1", -48, 48}, {"shiftDial2", -48, 48}, {"shiftDial3", -48, 48},
        {"tuneDial1", -64, 63}, {"tuneDial2", -64, 63}, {"tuneDial3", -64, 63},
        {"panDial1", -63, 64}, {"panDial2", -63, 64}, {"panDial3", -63, 64},
        {"modMicAngleDial", 0, 4}, {"reverbPreLPFilterDial", 0, 7},
    };
    for (const char *name :
         {"insertGainDial", "insertLevelDial", "insertReverbDial", "insertChorusDial", "compressorRatioDial",
          "compressorThresholdDial", "distorsorBrightInDial", "distorsorBrightOutDial", "distorsorDriveDial",
          "distorsorLevelDial", "modDepthDial", "modRateDial", "modDelayDial", "modFeedbackDial", "modFastRateDial",
          "modDirectovityDial", "wahFreqDial", "wahResonanceDial", "wahSensitivityDial", "wahLfoAmountDial",
          "wahLfoRateDial", "tremoloDepthDial", "tremoloRateDial", "delayCutoffDial", "delayTimeDial",
          "delayFeedbackDial", "delayDampingDial", "delayLevelDial", "compressorAttackDial",
          "compressorReleaseDial", "compressorMakeUpGainDial", "modDryWetDial", "modAccelerationTimeDial",
          "modBrakeTimeDial", "wahDecayDial", "eqLowBandFreqDial", "eqMidLowBandFreqDial", "eqMidHighBandFreqDial",
          "eqHighBandFreqDial", "eqLowBandQDial", "eqMidLowBandQDial", "eqMidHighBandQDial", "eqHighBandQDial",
          "eqLowBandGainDial", "eqMidLowBandGainDial", "eqMidHighBandGainDial", "eqHighBandGainDial"})
        ranges.append({name, 0, 16383});
    return ranges;
}

namespace {

const QMap<QString, QList<ListItem>> &lists()
{
    static const QMap<QString, QList<ListItem>> items = [] {
        const QList<ListItem> eqBand = {{0, "Off"}, {1, "LP 6 dB"}, {2, "LP 12 dB"}, {3, "Low Shelf"},
                                        {4, "Peak"}, {5, "High Shelf"}, {6, "HP 6 dB"}, {7, "HP 12 dB"}};
        const QList<ListItem> morphing = {{0, "Off"}, {1, "First"}, {2, "Second"}};
        const QList<ListItem> modulation = {{0, "Off"}, {1, "ModWheel"}};
        QMap<QString, QList<ListItem>> m;
        m["reverbTypeComboBox"] = {{0, "Room 1"}, {1, "Room 2"}, {2, "Room 3"}, {3, "Hall 1"},
                                   {4, "Hall 2"}, {5, "Plate"}, {6, "Delay"}, {7, "Pan Delay"}};
        m["chorusTypeComboBox"] = {{0, "Chorus 1"}, {1, "Chorus 2"}, {2, "Chorus 3"}, {3, "Chorus 4"},
                                   {4, "Feedback"}, {5, "Flanger"}, {6, "Short Delay"}, {7, "Feedback Delay"}};
        m["distorsorTypeComboBox"] = {{0, "Overdrive"}, {1, "Distorsion"}, {2, "Fuzz1"},
                                      {3, "Fuzz2"}, {4, "Tube"}, {5, "Asymmetrical"}};
        m["eqLowBandComboBox"] = eqBand;
        m["eqMidLowBandComboBox"] = eqBand;
        m["eqMidHighBandComboBox"] = eqBand;
        m["eqHighBandComboBox"] = eqBand;
        m["modTypeComboBox"] = {{0, "Chorus"}, {1, "Vibrato"}, {2, "Flanger"}, {3, "Phaser"}, {4, "Rotary"}};
        m["modWaveComboBox"] = {{0, "Triangle"}, {1, "Sine"}};
        m["wahFilterComboBox"] = {{0, "Low Pass"}, {1, "Band Pass"}};
        m["wahTypeComboBox"] = {{0, "Dyn up"}, {1, "Dyn down"}, {2, "Dyn up sharp"}, {3, "LFO"}};
        m["tremoloTypeComboBox"] = {{0, "Mono"}, {1, "Stereo"}};
        m["tremoloShapeComboBox"] = {{0, "Triangle"}, {1, "Square"}};
        m["delayTypeComboBox"] = {{0, "Mono"}, {1, "Stereo"}};
        m["hqDistorsorTypeComboBox"] = {{0, "Linear"}, {1, "Gentle"}, {2, "Overdrive"}, {3, "Light Distortion"},
                                        {4, "Medium Distortion"}, {5, "Heavy Distortion"}, {6, "Fuzz 1"},
                                        {7, "Fuzz 2"}, {8, "Smooth Tube"}, {9, "Tube"}, {10, "Rectifier"},
                                        {11, "Asymmetrical"}};
        m["chorusWaveComboBox"] = {{0, "Triangle"}, {1, "Sine"}, {2, "Async Sine"}};
        m["reverbSizeComboBox"] = {{0, "Small"}, {1, "Medium"}, {2, "Large"}};
        m["insertSlot1ComboBox"] = {{0, "Compressor"}, {1, "Distorsor"}};
        m["insertSlot2ComboBox"] = {{0, "Modulation"}, {1, "Wah wah"}, {2, "Tremolo"}};
        m["organVibratoChorusTypeComboBox"] = {{0, "V1"}, {26, "C1"}, {51, "V2"},
                                               {77, "C2"}, {102, "V3"}, {127, "C3"}};
        m["organPercussionTypeComboBox"] = {{0, "Second"}, {1, "Third"}};
        m["organPercussionDecayComboBox"] = {{0, "Slow"}, {1, "Fast"}};
        m["organPercussionLevelComboBox"] = {{0, "Soft"}, {1, "Normal"}};
        m["organSlowFastComboBox"] = {{0, "Slow"}, {64, "Brake"}, {127, "Fast"}};
        m["insertConfigurationComboBox"] = {{0, "Off"}, {1, "Dy->Eq->M/W->T/De"}, {2, "Dy->Eq->M/T/W->De"},
                                            {3, "Eq->Dy->M/W->T/De"}, {4, "Eq->Dy->M/T/W->De"}};
        m["voice1MorphingComboBox"] = morphing;
        m["voice2MorphingComboBox"] = morphing;
        m["voice3MorphingComboBox"] = morphing;
        m["modulationComboBox1"] = modulation;
        m["modulationComboBox2"] = modulation;
        m["modulationComboBox3"] = modulation;
        m["reverbGmTypeComboBox"] = {{0, "Off"}, {1, "Room"}, {2, "Hall"}, {3, "Plate 1"}, {4, "Plate 2"}};
        m["reverbGmSizeComboBox"] = {{0, "Small"}, {1, "Medium"}, {2, "Large"}};
        return m;
    }();
    return items;
}

} // namespace

QList<ListItem> listItems(const QString &listName)
{
    return lists().value(listName);
}

QStringList parameterLists()
{
    return lists().keys();
}

void prepareForm(ZorForm &window)
{
    if (gColorNames.isEmpty())
        initColorNames();

    for (const QString &name : parameterLists()) {
        auto *box = window.findChild<QComboBox *>(name);
        if (!box || box->count() > 0)
            continue;
        const QSignalBlocker blocker(box);
        for (const ListItem &item : listItems(name))
            box->addItem(QString::fromUtf8(item.text), item.value);
    }
    QComboBox *colours = window.form()->colorComboBox;
    if (colours->count() == 0) {
        const QSignalBlocker blocker(colours);
        colours->addItems(gColorNames.values());
    }

    for (const DialRange &range : dialRanges()) {
        auto *dial = window.findChild<QMyDial *>(QString::fromLatin1(range.name));
        if (dial && dial->minimum() == 0 && dial->maximum() == 127)
            dial->setRange(range.min, range.max, false);
    }

    window.setupEqPlot();
    if (window.form()->parametricEqPlot->graphCount() == 0)
        window.form()->parametricEqPlot->setBands(4, false);
}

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
            if (edit != window.form()->programLineEdit && !qobject_cast<QComboBox *>(edit->parentWidget()))
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { note(edit, "textChanged"); });
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->isCheckable())
                connect(button, &QAbstractButton::toggled, this, [this, button] { note(button, "toggled"); });
        }
    }
    connect(&window, &ZorForm::voiceChanged, this, [this, &window] { note(&window, "voiceChanged"); });
    connect(&window, &ZorForm::voiceVariation, this, [this, &window] { note(&window, "voiceVariation"); });
    connect(&window, &ZorForm::voiceVariation16, this, [this, &window] { note(&window, "voiceVariation16"); });
    connect(&window, &ZorForm::setupVariation, this, [this, &window] { note(&window, "setupVariation"); });
    connect(&window, &ZorForm::organVariation, this, [this, &window] { note(&window, "organVariation"); });
}

void ChangeSpy::note(QObject *sender, const char *what)
{
    m_senders.append(sender->objectName() + QLatin1Char('.') + QLatin1String(what));
}

} // namespace refreshtest
