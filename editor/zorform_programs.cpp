// The program list: the 128 program buttons, their colour markers and the program name.

#include "zorform.h"

#include <QColor>
#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cstring>

#include "programs.h"
#include "zorformui.h"

namespace {

constexpr int ProgramNameBytes = int(sizeof(TProgram::name));

// The style of a marker whose program has not been shown yet.
const QString NewMarkerStyle = QStringLiteral("background-color:rgb(255,0,0);");

// The name bytes of a program up to the first zero byte (all of them when
// there is none), decoded as UTF-8.
QString decodedName(const TProgram *program)
{
    return QString::fromUtf8(program->name, qsizetype(qstrnlen(program->name, sizeof(program->name))));
}

// The UTF-8 form of the first 16 characters of `text`, cut after the last
// whole character that fits into the name's 16 bytes.
QByteArray encodedName(const QString &text)
{
    QByteArray bytes;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size() && i < ProgramNameBytes; ++i) {
        const char32_t character = char32_t(characters[i]);
        const QByteArray one = QString::fromUcs4(&character, 1).toUtf8();
        if (bytes.size() + one.size() > ProgramNameBytes)
            break;
        bytes += one;
    }
    return bytes;
}

// The style sheet of a colour marker for a program's colour byte.
QString markerStyleSheet(uint8_t colorByte)
{
    // Only the colours the editor offers are taken as Qt colours; any other
    // byte (from a bank file or the module) shows as no colour at all.
    const QColor color = gColorNames.contains(colorByte) ? QColor(Qt::GlobalColor(colorByte))
                                                          : QColor(Qt::transparent);
    return QStringLiteral("background-color:rgba(%1,%2,%3,%4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

void ZorForm::updateProgramButtons()
{
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        QAbstractButton *button = programButtonGroup.button(i);
        if (!button)
            continue;
        button->setText(programName(uint16_t(i)) + QStringLiteral(" [%1]").arg(i));
        if (i == gCurrentProgramIdx) {
            button->blockSignals(true);
            button->setChecked(true);
            button->blockSignals(false);
        }
    }
}

void ZorForm::updateProgramLabels()
{
    for (uint16_t idx = 0; idx < MAX_PROGRAMS; ++idx)
        updateProgramLabel(idx);
}

void ZorForm::updateProgramLabel(uint16_t idx)
{
    if (idx >= MAX_PROGRAMS || idx >= programMarkerLabels.size())
        return;
    QLabel *marker = programMarkerLabels.at(idx);
    if (!marker)
        return;
    // A style sheet written again re-polishes the marker even when it is the
    // same: only a marker whose colour changed is touched.
    const QString sheet = markerStyleSheet(gPrograms.programs[idx].color);
    if (marker->styleSheet() != sheet)
        marker->setStyleSheet(sheet);
}

void ZorForm::updateProgramName()
{
    // The name field's handler sees this text as the shown name and leaves
    // the program's bytes as they are.
    ui->programLineEdit->setText(decodedName(gCurrentProgram));
}

void ZorForm::onProgramNameTextChanged(QString text)
{
    // Showing a program sets the field too, and what it shows may differ from
    // the stored bytes (a name that is not valid UTF-8, or one longer than
    // the field takes). Only a text other than the shown name is an edit.
    const QString shownName = decodedName(gCurrentProgram).left(ui->programLineEdit->maxLength());
    if (gCurrentProgramIdx < MAX_PROGRAMS && text != shownName) {
        const QByteArray bytes = encodedName(text);
        std::memset(gCurrentProgram->name, 0, sizeof(gCurrentProgram->name));
        std::memcpy(gCurrentProgram->name, bytes.constData(), size_t(bytes.size()));
    }
    updateProgramButtons();
}

void ZorForm::setupProgramButtons()
{
    programButtonGroup.setExclusive(true);

    QLayout *layout = ui->programsScrollAreaWidgetContents->layout();
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        auto *button = new QPushButton(QStringLiteral("Program %1").arg(i));
        button->setCheckable(true);
        if (i == 0)
            button->setChecked(true);
        programButtonGroup.addButton(button, i);
        layout->addWidget(button);
    }
    connect(&programButtonGroup, &QButtonGroup::idClicked, this, &ZorForm::onProgramButtonClicked);

    createProgramMarkerLabels();

    voiceButtonGroup.addButton(ui->voice1Button, 0);
    voiceButtonGroup.addButton(ui->voice2Button, 1);
    voiceButtonGroup.addButton(ui->voice3Button, 2);
    connect(&voiceButtonGroup, &QButtonGroup::idClicked, this, &ZorForm::onVoiceButtonClicked);

    connect(ui->editRotaryPushButton, &QAbstractButton::clicked, this, &ZorForm::showRotaryPage);
    connect(ui->editEfxPushButton, &QAbstractButton::clicked, this, &ZorForm::showEffectsPage);
    connect(ui->reverbChorusEditButton, &QAbstractButton::clicked, this, &ZorForm::showChorusReverbPage);
    connect(ui->eqEditButton, &QAbstractButton::clicked, this, &ZorForm::openEqDialog);
    connect(ui->eqResetButton, &QAbstractButton::clicked, this, &ZorForm::resetEq);
    connect(ui->getDirectoryButton, &QAbstractButton::clicked, this, &ZorForm::reloadSoundbankDir);
    connect(ui->eraseDirectoryButton, &QAbstractButton::clicked, this, &ZorForm::removeAllSoundbanks);
    connect(ui->addSoundbankButton, &QAbstractButton::clicked, this, &ZorForm::addSoundbank);
    connect(ui->removeSoundbankButton, &QAbstractButton::clicked, this, &ZorForm::removeSelectedSoundbank);
    connect(ui->testButton, &QAbstractButton::clicked, this, &ZorForm::test);
    connect(ui->identifyButton, &QAbstractButton::clicked, this, &ZorForm::identify);
    connect(ui->appResetButton, &QAbstractButton::clicked, this, &ZorForm::systemReset);
    connect(ui->samResetButton, &QAbstractButton::clicked, this, &ZorForm::samReset);
    connect(ui->samFlashGoPushButton, &QAbstractButton::clicked, this, &ZorForm::testFlashReadWrite);
    connect(ui->sendSamDataPushButton, &QAbstractButton::clicked, this, &ZorForm::sendSamData);
}

void ZorForm::createProgramMarkerLabels()
{
    programMarkerLabels.clear();
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        auto *marker = new QLabel(programButtonGroup.button(i));
        marker->setGeometry(4, 4, 8, 15);
        marker->setStyleSheet(NewMarkerStyle);
        programMarkerLabels.append(marker);
    }
}
