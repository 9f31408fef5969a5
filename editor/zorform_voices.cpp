// Voice selection per part.

#include "zorform.h"

#include <QDebug>

#include "programs.h"
#include "voicedialog.h"
#include "wavetable.h"

namespace {

constexpr int PartCount = 3;

} // namespace

void ZorForm::onVoiceChanged(uint8_t part, uint8_t family, uint8_t voice)
{
    if (part >= PartCount)
        return;
    // Both are 0 for a position outside the catalogue; the frame goes all the same.
    const uint8_t bank = voiceBank(family, voice);
    const uint8_t pch = voicePch(family, voice);

    TPartVoice &v = gCurrentProgram->partVoice[part];
    v.family = family;
    v.voice = voice;
    v.bank = bank;
    v.pch = pch;

    qDebug() << "family:" << family;
    qDebug() << "num:" << voice;
    qDebug() << "bank:" << bank;
    qDebug() << "pch:" << pch;

    updateVoiceName(part);
    emit voiceChanged(part, family, voice, bank, pch);
}

void ZorForm::onVoiceButtonClicked(int id)
{
    if (id < 0 || id >= PartCount)
        return;
    const TPartVoice &v = gCurrentProgram->partVoice[id];
    // A new chooser at each click, several at once if the user likes; it
    // frees itself when it closes, so the window keeps no pointer to it.
    auto *chooser = new VoiceDialog(this, uint8_t(id), v.family, v.voice, true);
    connect(chooser, &VoiceDialog::voiceChanged, this, &ZorForm::onVoiceChanged);
    chooser->show();
}
