#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

#include <QProcess>
#include <QString>

// A virtual X server (Xvfb) on a free display, which it names itself.
class VirtualDisplay
{
public:
    ~VirtualDisplay() { stop(); }

    // Starts the server with one screen of `size` ("1280x800x24"); true once
    // it named its display. On failure `error` says why.
    bool start(QString *error, const QString &size = QStringLiteral("1280x800x24"));
    void stop();

    QString display;

private:
    QProcess process;
};

#endif // VIRTUALDISPLAY_H
