#ifndef PROCESSOUTPUT_H
#define PROCESSOUTPUT_H

// What the programs a test starts print: the editor's log, the simulated
// module's "command" lines.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

// Reads the output of `process` into `log` until `log` contains `text`;
// false after `ms`, or once the process has ended without printing it.
bool waitForOutput(QProcess &process, QString &log, const QString &text, int ms);

// The codes of the module's "command <code> ..." lines in order, runs of the
// same code counted once.
QList<QByteArray> distinctCodes(const QList<QByteArray> &lines);

#endif // PROCESSOUTPUT_H
