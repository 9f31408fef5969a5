#ifndef QMIDIMAPPER_H
#define QMIDIMAPPER_H

#include <QObject>

class QMidiMessage;
class QWidget;

// Meant to tie received MIDI messages to a widget; no window creates one and
// its slots do nothing.
class QMidiMapper : public QObject
{
    Q_OBJECT

public:
    explicit QMidiMapper(QObject *parent = nullptr);

public slots:
    void setMappingState(bool value = true);
    void setWidget(QWidget *widget);
    void onMidiMessageReceive(QMidiMessage *message);
};

#endif // QMIDIMAPPER_H
