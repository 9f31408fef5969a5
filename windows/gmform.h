#ifndef GMFORM_H
#define GMFORM_H

// The GM mixer: one strip per General MIDI channel of the module (voice,
// mute, solo and eight dials) and the GM master volume. It works on the
// channel records gGmChannels and the set-up block's GM volume; every change
// is written there and announced by one of its three signals. The widgets
// are set from the records when the window is built, silently.

#include "paramaddress.h"

#include <QButtonGroup>
#include <QHash>
#include <QMainWindow>

#include <cstdint>

class Ui_GmForm;

// The control of the first entry, in the map's order, addressed by part,
// command and com; nullptr when there is none.
QObject *findControl(const QHash<QObject *, TParamAddress> &map, uint8_t part, uint8_t command,
                     uint8_t com);

class GmForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit GmForm(QWidget *parent = nullptr);
    ~GmForm() override;

signals:
    // channel 0..15, family, voice index within the family, bank, program change
    void gmVoiceChanged(uint8_t voice, uint8_t group, uint8_t num, uint8_t bnk, uint8_t pch);
    // channel 0..15, channel parameter code, 7-bit value
    void gmVoiceVariation(uint8_t voice, uint8_t com, uint8_t value);
    // set-up byte index (5, the GM volume) and its value
    void setupVariation(uint8_t com, uint8_t value);

public slots:
    void onVoiceChanged(uint8_t part, uint8_t family, uint8_t voice);

private slots:
    void onVoiceButtonClicked(int id);
    void onMuteButtonToggled(int id, bool onOff);
    void onSoloButtonToggled(int id, bool onOff);
    void onDialValueChanged(int value);

private:
    void setupButtons();
    void setupDialMap();
    void updateVoiceButton(uint8_t channel);
    void updateDials();

    Ui_GmForm *ui;
    QButtonGroup voiceButtonGroup;
    QButtonGroup muteButtonGroup;
    QButtonGroup soloButtonGroup;
    QHash<QObject *, TParamAddress> dialMap;
};

#endif // GMFORM_H
