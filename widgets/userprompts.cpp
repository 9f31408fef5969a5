/*
 * Puts each prompt on screen with a Qt dialog and returns once the user has answered it. Most
 * methods forward to Qt's static dialog functions; the plain-text question, the two-list chooser
 * and runDialog() run a dialog object instead. Nothing is remembered between calls, so the answer
 * is carried by the return value and, for the item and integer inputs, by the ok flag.
 */
#include "userprompts.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "qmydoublecomboboxdialog.h"

UserPrompts::~UserPrompts() = default;

// Fallback for implementations that have no markup to worry about: overriding question() alone
// then answers both kinds.
bool UserPrompts::plainQuestion(QWidget *parent, const QString &title, const QString &text)
{
    return question(parent, title, text);
}

void QtUserPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void QtUserPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

void QtUserPrompts::critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

bool QtUserPrompts::question(QWidget *parent, const QString &title, const QString &text)
{
    // The text format is left to Qt's detection, so text that looks like rich text is rendered as
    // such; names from outside belong in plainQuestion().
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton)
        == QMessageBox::Yes;
}

bool QtUserPrompts::plainQuestion(QWidget *parent, const QString &title, const QString &text)
{
    // As question(), with the text format fixed instead of guessed.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Has to precede exec(), which shows the box; a name such as "<b>A</b>" then appears with its
    // tags as typed.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void QtUserPrompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

QString QtUserPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtUserPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    // Unlike the open dialog, this accepts a name that does not exist yet, and by default Qt asks
    // before an existing file is chosen.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtUserPrompts::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString QtUserPrompts::item(QWidget *parent, const QString &title, const QString &label,
                            const QStringList &items, int current, bool editable, bool *ok)
{
    // On cancel Qt still returns the text of the item at current, so callers have to test ok, not
    // the text.
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

int QtUserPrompts::integer(QWidget *parent, const QString &title, const QString &label, int value,
                           int min, int max, int step, bool *ok)
{
    // On cancel Qt returns the initial value, which looks like a real answer; only ok tells them
    // apart.
    return QInputDialog::getInt(parent, title, label, value, min, max, step, ok);
}

QPair<QString, QString> QtUserPrompts::choosePair(QWidget *parent, const QString &title,
                                                  const QString &firstLabel,
                                                  const QStringList &firstItems, int firstIndex,
                                                  const QString &secondLabel,
                                                  const QStringList &secondItems, int secondIndex)
{
    QMyDoubleComboBoxDialog dialog(parent, title, firstLabel, firstItems, firstIndex, secondLabel,
                                   secondItems, secondIndex);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The texts are read while the dialog still exists on the stack. A list with no current item
    // gives an empty text even on acceptance.
    return {dialog.firstComboBox->currentText(), dialog.secondComboBox->currentText()};
}

int QtUserPrompts::runDialog(QDialog *dialog)
{
    // The dialog stays the caller's: it must not be null, and it is not deleted here, so its
    // fields can be read afterwards.
    return dialog->exec();
}
