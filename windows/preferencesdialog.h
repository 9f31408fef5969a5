#ifndef PREFERENCESDIALOG_H
#define PREFERENCESDIALOG_H

#include <QButtonGroup>
#include <QDialog>

#include <cstdint>

class QGridLayout;

namespace Ui {
class PreferencesDialog;
}

// The module's MIDI routing (port assignments and receive channels of the
// set-up block of the working bank) and the zoom of the editor's interface.
// Every click takes effect at once: the set-up byte is written and announced
// through setupVariation(); the zoom is only stored in the settings and used
// at the next start. There is no cancel.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent = nullptr);
    ~PreferencesDialog() override;

signals:
    // com is the index of the changed byte in the set-up block.
    void setupVariation(uint8_t com, uint8_t value);

public slots:
    void updateMidiClassicRxChannels();
    void updateUsbHostRxChannels();
    void updatePortAssign();
    void initUsbHostRxChannelsButtons();
    void initMidiClassicRxChannelButtons();

private slots:
    void onUsbDevice1CheckBoxToggled(int id, bool state);
    void onUsbDevice2CheckBoxToggled(int id, bool state);
    void onUsbHostCheckBoxToggled(int id, bool state);
    void onMidiClassicCheckBoxToggled(int id, bool state);
    void onUsbHostRxChannelButtonClicked(int id);
    void onMidiClassicRxChannelButtonClicked(int id);
    void onZoomComboBoxIndexChanged(int idx);

private:
    void logPortAssignment(uint8_t port, uint8_t assignment);
    void portAssigned(uint8_t port, int id, bool state);
    static void initRxChannelButtons(QButtonGroup &group, QGridLayout *layout);
    static void checkRxChannel(QButtonGroup &group, uint8_t channel);

    Ui::PreferencesDialog *ui;
    QButtonGroup usbHostRxChannelGroup;
    QButtonGroup midiClassicRxChannelGroup;
    QButtonGroup usbDevice1Group;
    QButtonGroup usbDevice2Group;
    QButtonGroup usbHostGroup;
    QButtonGroup midiClassicGroup;
};

#endif // PREFERENCESDIALOG_H
