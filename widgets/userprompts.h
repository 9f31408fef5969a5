#ifndef USERPROMPTS_H
#define USERPROMPTS_H

// Everything the editor asks the user or tells the user in a box goes
// through this interface, so that the window, the maintenance procedures and
// the secondary windows share one set of boxes and dialogs, and tests can
// answer them without modal loops.
//
// QtUserPrompts is the one the editor runs with: it shows the Qt dialogs with
// the titles, texts and buttons it is given. Tests install their own.

#include <QPair>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

class UserPrompts
{
public:
    virtual ~UserPrompts();

    // Message boxes with one OK button.
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;

    // A Yes/No question with no default button; true only for Yes (No, or the
    // box closed, is false).
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    // The same question with its text shown as plain text, never as markup:
    // for texts that carry what a file or the module gave (a bank's name).
    virtual bool plainQuestion(QWidget *parent, const QString &title, const QString &text);

    // The toolkit's About box.
    virtual void about(QWidget *parent, const QString &title, const QString &text) = 0;

    // File dialogs: an empty result means cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;

    // The item chooser (a list of texts). `ok` is false when cancelled.
    virtual QString item(QWidget *parent, const QString &title, const QString &label,
                         const QStringList &items, int current, bool editable, bool *ok) = 0;

    // The integer input. `ok` is false when cancelled.
    virtual int integer(QWidget *parent, const QString &title, const QString &label, int value,
                        int min, int max, int step, bool *ok) = 0;

    // The two-list chooser (QMyDoubleComboBoxDialog): returns the two current
    // texts when accepted, two empty texts when rejected. An index of -1
    // preselects nothing in that list.
    virtual QPair<QString, QString> choosePair(QWidget *parent, const QString &title,
                                               const QString &firstLabel, const QStringList &firstItems,
                                               int firstIndex, const QString &secondLabel,
                                               const QStringList &secondItems, int secondIndex) = 0;

    // Runs a modal dialog (the equaliser, the preferences, the voice chooser)
    // and returns its result code (QDialog::Accepted or Rejected).
    virtual int runDialog(QDialog *dialog) = 0;
};

class QtUserPrompts : public UserPrompts
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    bool plainQuestion(QWidget *parent, const QString &title, const QString &text) override;
    void about(QWidget *parent, const QString &title, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QString item(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                 int current, bool editable, bool *ok) override;
    int integer(QWidget *parent, const QString &title, const QString &label, int value, int min, int max,
                int step, bool *ok) override;
    QPair<QString, QString> choosePair(QWidget *parent, const QString &title, const QString &firstLabel,
                                       const QStringList &firstItems, int firstIndex,
                                       const QString &secondLabel, const QStringList &secondItems,
                                       int secondIndex) override;
    int runDialog(QDialog *dialog) override;
};

#endif // USERPROMPTS_H
