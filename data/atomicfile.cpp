#include "atomicfile.h"

#include <QDebug>
#include <QSaveFile>

namespace AtomicFile {

Result write(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "cannot open" << fileName << file.errorString();
        return Result::CannotOpen;
    }
    const qint64 written = file.write(data);
    if (written != data.size()) {
        qDebug() << "written" << written << "of" << data.size() << "bytes to" << fileName << file.errorString();
        file.cancelWriting();
        return Result::CannotWrite;
    }
    // What is still buffered is written out and checked here, whatever the
    // size: the commit below replaces the old file even when its own flush
    // falls short.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        qDebug() << "cannot write all of" << data.size() << "bytes to" << fileName << file.errorString();
        file.cancelWriting();
        return Result::CannotWrite;
    }
    // The old file is replaced only now, when all of the new one is there.
    if (!file.commit()) {
        qDebug() << "cannot replace" << fileName << file.errorString();
        return Result::CannotWrite;
    }
    return Result::Saved;
}

} // namespace AtomicFile
