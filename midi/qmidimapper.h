#ifndef QMIDIMAPPER_H
#define QMIDIMAPPER_H

#include <QObject>

class QMidiMessage;
class QWidget;

// Maps received MIDI messages onto a widget; the mapping itself is not
// written yet, the slots do nothing.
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
