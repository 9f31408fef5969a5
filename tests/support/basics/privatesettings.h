#ifndef PRIVATESETTINGS_H
#define PRIVATESETTINGS_H

// Settings of a test process's own: turns on the test mode of the standard
// paths and points the user's settings at a temporary folder that only this
// process uses, so that tests running at the same time do not see each
// other's values. Make one before the first QSettings of the process.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class PrivateSettings
{
public:
    PrivateSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }

    // The editor's own settings store.
    static QSettings editor() { return QSettings(QStringLiteral("Vorpel"), QStringLiteral("ZOR Editor")); }

private:
    QTemporaryDir dir;
};

#endif // PRIVATESETTINGS_H
