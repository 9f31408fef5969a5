#ifndef VOICEDIALOG_H
#define VOICEDIALOG_H

// The voice chooser: a column of family buttons, a column of voice buttons of
// the chosen family, an optional box with the catalogue data of the chosen
// voice, and OK. A click on a voice announces it at once through voiceChanged;
// the chooser itself writes nothing. It is freed when it closes.

#include <QButtonGroup>
#include <QDialog>

#include <cstdint>

class Ui_VoiceDialog;

class VoiceDialog : public QDialog
{
    Q_OBJECT

public:
    // part: the program part 0..2 or the GM channel 0..15 the voice is for;
    // family, voice: its current voice; flag: offer the drum sets (family 12).
    explicit VoiceDialog(QWidget *parent = nullptr, uint8_t part = 0, uint8_t family = 0,
                         uint8_t voice = 0, bool flag = false);
    ~VoiceDialog() override;

    // The voice the opener holds for `part`, preselected when its family is
    // clicked again. Without it, parts 0..2 take it from the current program
    // and every other part from the constructor's family and voice.
    void setPreselection(uint8_t family, uint8_t voice);

signals:
    void voiceChanged(uint8_t part, uint8_t family, uint8_t voice);

private slots:
    void onFamilyButtonClicked(int id);
    void onVoiceButtonClicked(int id);

private:
    void updateFamilyButtons();
    void updateVoiceButtons();
    void updateVoiceInfo();
    void onShowInfoToggled(Qt::CheckState state);
    void updateTitle(uint8_t shownVoice);
    bool preselection(uint8_t &presetFamily, uint8_t &presetVoice) const;

    Ui_VoiceDialog *ui;
    const uint8_t part;
    uint8_t family;
    uint8_t voice;
    const bool flag;
    QButtonGroup familyGroup;
    QButtonGroup voiceGroup;

    // Preselection given by the opener (see setPreselection).
    bool openerPreselection;
    uint8_t openerFamily;
    uint8_t openerVoice;
};

#endif // VOICEDIALOG_H
