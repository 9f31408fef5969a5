#ifndef DFUSTANDIN_H
#define DFUSTANDIN_H

// The DFU console program's stand-in (a script) where the editor looks for
// the program: in the folder "dfu" beside the running executable.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace DfuStandIn {

inline QString path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dfu/DFUConsole.exe");
}

// A fresh copy of `script` in place, runnable by its owner; false when it
// could not be put there.
inline bool install(const QString &script)
{
    if (!QDir().mkpath(QFileInfo(path()).path()))
        return false;
    QFile::remove(path());
    return QFile::copy(script, path())
           && QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Undoes a test's set-up: the stand-in's folder goes, TMPDIR is `systemTmp`
// again (unset when that is null), and the variables the stand-in reads are
// unset.
inline void remove(const QByteArray &systemTmp)
{
    QDir(QFileInfo(path()).path()).removeRecursively();
    if (systemTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", systemTmp);
    for (const char *name :
         {"DFU_STANDIN_RECORD", "DFU_STANDIN_CODES", "DFU_STANDIN_CRASH", "DFU_STANDIN_VANISH", "DFU_STANDIN_REMOVE"})
        qunsetenv(name);
}

} // namespace DfuStandIn

#endif // DFUSTANDIN_H
