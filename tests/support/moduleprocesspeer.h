#ifndef MODULEPROCESSPEER_H
#define MODULEPROCESSPEER_H

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

// The simulated module run as a program of its own on real MIDI ports: starts
// it, reads the lines it prints (its ready line, the commands it logs), and
// writes requests to its standard input.
class ModuleProcessPeer
{
public:
    ~ModuleProcessPeer();

    // Starts the program with the arguments; true once it printed its ready
    // line. On failure `error` says which step failed.
    bool start(const QString &program, const QStringList &arguments, QString *error);
    // Starts the program without waiting for its ready line (see
    // waitForLine).
    bool launch(const QString &program, const QStringList &arguments, QString *error);
    // Ends the program: asked first, then killed.
    void stop();
    // Ends the program at once (SIGKILL), as a crash would: it closes
    // nothing itself.
    void kill();
    // Asks the program to quit ("quit"): it closes its ports and ends, as a
    // module switched off in good order. True once it ended so within `ms`;
    // else it is killed.
    bool quit(int ms = 15000);

    // Waits until the program has printed a line that starts with `prefix`
    // and takes it; an empty text after `ms` or when the program ended.
    QByteArray waitForLine(const QByteArray &prefix, int ms = 15000);
    // Takes every line printed so far that starts with `prefix`.
    QList<QByteArray> takeLines(const QByteArray &prefix);
    // The lines printed and not taken yet, for failure messages.
    QString pending() const;

    // One line to the program's standard input.
    void request(const QByteArray &line);

private:
    void readLines();

    QProcess m_process;
    QList<QByteArray> m_lines;  // printed and not taken yet
    QByteArray m_partial;
};

#endif // MODULEPROCESSPEER_H
