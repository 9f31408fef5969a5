/*
 * Answers prompts without a user: each call becomes one Shown entry, goes through record, and is
 * then answered at once from the queue for its type of answer. record runs onShown before the
 * queue is looked at, so the callback can still supply the answer to the prompt it was told about.
 * The file and folder prompts share one queue, so their answers must be queued in the order the
 * prompts come up. clear drops the records but keeps the queued answers.
 */
#include "scriptedprompts.h"

#include <QDialog>

QList<ScriptedPrompts::Shown> ScriptedPrompts::ofKind(Kind kind) const
{
    QList<Shown> out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s;
    return out;
}

QString ScriptedPrompts::kindName(Kind kind)
{
    // Indexed by the value of Kind, so the order must match the enum: Warning is 0 and Dialog is
    // 11. A new kind needs its name at the same position.
    static const char *const names[] = {"warning", "information", "critical", "question", "about",
                                        "open",    "save",        "directory", "item",    "integer",
                                        "pair",    "dialog"};
    return QString::fromLatin1(names[kind]);
}

QStringList ScriptedPrompts::summary() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << kindName(s.kind) + QLatin1Char('|') + s.title + QLatin1Char('|') + s.text;
    return out;
}

void ScriptedPrompts::record(const Shown &s)
{
    // Added before the callback runs, so onShown already finds the prompt as the last entry of
    // `shown`.
    shown << s;
    if (onShown)
        onShown(s);
}

void ScriptedPrompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    // The values follow the field order of Shown. A current of -1 means no preselection, and the
    // range and step left out here stay 0.
    record({Warning, title, text, {}, {}, -1, parent});
}

void ScriptedPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    record({Information, title, text, {}, {}, -1, parent});
}

void ScriptedPrompts::critical(QWidget *parent, const QString &title, const QString &text)
{
    record({Critical, title, text, {}, {}, -1, parent});
}

bool ScriptedPrompts::question(QWidget *parent, const QString &title, const QString &text)
{
    record({Question, title, text, {}, {}, -1, parent});
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

bool ScriptedPrompts::plainQuestion(QWidget *parent, const QString &title, const QString &text)
{
    // Must come before question(), which appends the entry: with two prompts already shown, 2 is
    // stored and the question lands at index 2.
    plainTextShown << int(shown.size());
    return question(parent, title, text);
}

void ScriptedPrompts::about(QWidget *parent, const QString &title, const QString &text)
{
    record({About, title, text, {}, {}, -1, parent});
}

QString ScriptedPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    record({OpenFile, caption, filter, dir, {}, -1, parent});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    record({SaveFile, caption, filter, dir, {}, -1, parent});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompts::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    record({Directory, caption, {}, dir, {}, -1, parent});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedPrompts::item(QWidget *parent, const QString &title, const QString &label,
                              const QStringList &items, int current, bool, bool *ok)
{
    record({Item, title, label, {}, items, current, parent});
    // The answer is not checked against `items`. A queued empty text and an empty queue both set
    // ok to false.
    const QString answer = itemAnswers.isEmpty() ? QString() : itemAnswers.dequeue();
    if (ok)
        *ok = !answer.isEmpty();
    return answer;
}

int ScriptedPrompts::integer(QWidget *parent, const QString &title, const QString &label, int value,
                             int min, int max, int step, bool *ok)
{
    // The start value is kept in `current`. The range is only recorded, so a queued answer outside
    // it is returned unchanged.
    record({Integer, title, label, {}, {}, value, parent, min, max, step});
    if (integerAnswers.isEmpty()) {
        if (ok)
            *ok = false;
        // A cancelled input hands back the start value, so only ok tells it from a real answer.
        return value;
    }
    if (ok)
        *ok = true;
    return integerAnswers.dequeue();
}

QPair<QString, QString> ScriptedPrompts::choosePair(QWidget *parent, const QString &title,
                                                    const QString &firstLabel,
                                                    const QStringList &firstItems, int firstIndex,
                                                    const QString &secondLabel,
                                                    const QStringList &secondItems, int secondIndex)
{
    // items: the first list, then the second; current: the first index, and
    // the second index in `dir` as text.
    Shown s{ChoosePair, title, firstLabel + QLatin1Char('|') + secondLabel,
            QString::number(secondIndex), firstItems + secondItems, firstIndex, parent};
    // With lists of 2 and 3 names, `items` holds 5, and a second index of 1, kept as "1" in `dir`,
    // means items[3].
    record(s);
    return pairAnswers.isEmpty() ? QPair<QString, QString>() : pairAnswers.dequeue();
}

int ScriptedPrompts::runDialog(QDialog *dialog)
{
    // A null dialog is recorded with empty texts and is still passed on to the queued function.
    record({Dialog, dialog ? dialog->objectName() : QString(), dialog ? dialog->windowTitle() : QString(),
            {}, {}, -1, nullptr});
    if (dialogAnswers.isEmpty())
        return QDialog::Rejected;
    // The function leaves the queue before it runs, so if it causes another dialog, that one takes
    // the next answer.
    return dialogAnswers.dequeue()(dialog);
}
