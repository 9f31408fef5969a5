#ifndef SCRIPTEDPROMPTS_H
#define SCRIPTEDPROMPTS_H

// UserPrompts for tests: records every box and dialog the code under test
// shows, in order, and answers from queues the test fills beforehand. No
// modal loop ever runs. An empty queue gives the "cancelled" answer (No, an
// empty file name, ok false, a rejected dialog).

#include <QList>
#include <QPair>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

#include "userprompts.h"

class ScriptedPrompts : public UserPrompts
{
public:
    enum Kind { Warning, Information, Critical, Question, About, OpenFile, SaveFile, Directory,
                Item, Integer, ChoosePair, Dialog };

    struct Shown
    {
        Kind kind;
        QString title;   // title or caption (the dialog's object name for Dialog)
        QString text;    // text or label; for file dialogs the filter
        QString dir;     // start folder of file dialogs
        QStringList items;
        int current = -1;  // preselected item, start value of the integer input
        QWidget *parent = nullptr;
        int minimum = 0;   // range and step of the integer input
        int maximum = 0;
        int step = 0;
    };

    // Answers, taken in order.
    QQueue<bool> questionAnswers;
    QQueue<QString> fileAnswers;            // open, save and folder dialogs
    QQueue<QString> itemAnswers;            // an empty text means cancelled
    QQueue<int> integerAnswers;             // no answer means cancelled
    QQueue<QPair<QString, QString>> pairAnswers;
    // Runs with the dialog before its result is returned (to click in it);
    // the result is the value returned, or Rejected when the queue is empty.
    QQueue<std::function<int(QDialog *)>> dialogAnswers;

    // Everything shown, in order.
    QList<Shown> shown;
    // Positions in `shown` of the questions asked with their text as plain
    // text (plainQuestion).
    QList<int> plainTextShown;

    // Called after each prompt is recorded (for tests that act while a box is
    // "open", e.g. check that the window is disabled).
    std::function<void(const Shown &)> onShown;

    QList<Shown> ofKind(Kind kind) const;
    // "kind|title|text" of every prompt, for compact comparisons.
    QStringList summary() const;
    void clear()
    {
        shown.clear();
        plainTextShown.clear();
    }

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

    static QString kindName(Kind kind);

private:
    void record(const Shown &s);
};

#endif // SCRIPTEDPROMPTS_H
