/*
 * Counts the calls of slots that Qt binds by name, so a test can read from the totals whether a
 * binding was made once or twice.
 */
#include "standinwindow.h"

StandInWindow::StandInWindow(QWidget *parent)
    : QMainWindow(parent)
{
}

int StandInWindow::totalCalls() const
{
    int total = 0;
    for (int n : m_calls)
        total += n;
    return total;
}

void StandInWindow::count(const QString &slot, int position)
{
    ++m_calls[slot];
    // The click slots pass no position and get the default -1, so they leave m_positions alone and
    // lastPosition() answers -1 for them.
    if (position >= 0)
        m_positions[slot] = position;
}

// The slot's name must have the form on_object_signal to be bound; the same text is the key that
// calls() looks up.
void StandInWindow::on_hqDist2DriveDial_sliderMoved(int position)
{
    count(QStringLiteral("on_hqDist2DriveDial_sliderMoved"), position);
}

void StandInWindow::on_hqDist2OnBtn_clicked()
{
    count(QStringLiteral("on_hqDist2OnBtn_clicked"));
}

void StandInWindow::on_hqDist2OffBtn_clicked()
{
    count(QStringLiteral("on_hqDist2OffBtn_clicked"));
}

void StandInWindow::on_insertOffRadioBtn_clicked()
{
    count(QStringLiteral("on_insertOffRadioBtn_clicked"));
}

void StandInWindow::on_insert1RadioBtn_clicked()
{
    count(QStringLiteral("on_insert1RadioBtn_clicked"));
}

void StandInWindow::on_insert2RadioBtn_clicked()
{
    count(QStringLiteral("on_insert2RadioBtn_clicked"));
}

void StandInWindow::on_secondRevLevelDial_sliderMoved(int position)
{
    count(QStringLiteral("on_secondRevLevelDial_sliderMoved"), position);
}

void StandInWindow::on_secondRevSendDial_sliderMoved(int position)
{
    count(QStringLiteral("on_secondRevSendDial_sliderMoved"), position);
}
