#ifndef REFRESHSUPPORT_H
#define REFRESHSUPPORT_H

// Helpers of the refresh tests: program bytes written by offset, a varied
// bank whose every program differs from the one before in every field the
// window shows, and a spy on the change signals of every widget of the
// window.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "programs.h"
#include "windowfixture.h"

class QWidget;
class Ui_ZorForm;
class ZorForm;

namespace refreshtest {

// Bytes of the current program by offset; u16 fields little-endian.
uint8_t byteAt(int offset);
void setByte(int offset, int value);
int u16At(int offset);
void setU16(int offset, int value);

// Bytes of program n of the working bank.
void setProgramByte(int program, int offset, int value);

// Program n of a varied bank: every byte the window shows takes a value in
// its field's range, and differs from the same byte of program n - 1.
TProgram variedProgram(int n);

// The working bank filled with the 128 varied programs, set-up volumes
// included; the current program is 0.
void fillVariedBank();

// The equaliser plot's bands, as start-up sets them up after the first
// refresh.
void prepareForm(ZorForm &window);

// Counts every change signal of the window's editing widgets (dials, check
// boxes, lists, line edits but the program name, range sliders, drawbars)
// and the window's five edit signals, with the names of the senders.
class ChangeSpy : public QObject
{
public:
    explicit ChangeSpy(ZorForm &window);

    int count() const { return m_senders.size(); }
    QStringList senders() const { return m_senders; }
    void clear() { m_senders.clear(); }

private:
    void note(QObject *sender, const char *what);
    QStringList m_senders;
};

// The window of a refresh test (one per test function): the fixture with
// the form prepared, the working bank initialised or varied, and a spy on
// every change signal. The bank is initialised again at the end.
class RefreshWindow
{
public:
    enum Bank { InitialBank, VariedBank };
    explicit RefreshWindow(Bank bank = InitialBank);
    ~RefreshWindow();

private:
    // Start-up names the colours before it builds the window.
    struct ColourNames
    {
        ColourNames();
    } m_colourNames;

public:
    WindowFixture fixture;
    ZorForm &window() { return fixture.window(); }
    Ui_ZorForm &form() { return fixture.form(); }
    ChangeSpy &spy() { return *m_spy; }

    // The named child of the window; the test stops when there is none.
    template <typename T>
    T *widget(const QString &name)
    {
        T *found = window().findChild<T *>(name);
        if (!found)
            qFatal("no widget %s", qPrintable(name));
        return found;
    }

    // Nothing was signalled by a widget or the window, and the module
    // received nothing; otherwise why says what was.
    bool quiet(QString *why);

private:
    std::unique_ptr<ChangeSpy> m_spy;
};

// Base of the refresh test classes: the window of the running test and
// short ways to its widgets. The test class makes r in init and resets it in
// cleanup.
class RefreshTest : public QObject
{
protected:
    std::unique_ptr<RefreshWindow> r;

    ZorForm &w() { return r->window(); }
    Ui_ZorForm &ui() { return r->form(); }
    template <typename T>
    T *widget(const QString &name) { return r->widget<T>(name); }

    // Nothing was signalled by a widget or the window, nothing was sent.
    void verifyQuiet();
};

} // namespace refreshtest

#endif // REFRESHSUPPORT_H
