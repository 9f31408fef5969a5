#ifndef STANDINWINDOW_H
#define STANDINWINDOW_H

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>

// A main window with the eight slots that the editor's window binds by name
// to the hidden test controls of its form. Each slot counts its calls and
// keeps the last position it was given, so a test can see that the form's
// setup bound it exactly once.
class StandInWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit StandInWindow(QWidget *parent = nullptr);

    int calls(const QString &slot) const { return m_calls.value(slot); }
    int lastPosition(const QString &slot) const { return m_positions.value(slot, -1); }
    int totalCalls() const;

public slots:
    void on_hqDist2DriveDial_sliderMoved(int position);
    void on_hqDist2OnBtn_clicked();
    void on_hqDist2OffBtn_clicked();
    void on_insertOffRadioBtn_clicked();
    void on_insert1RadioBtn_clicked();
    void on_insert2RadioBtn_clicked();
    void on_secondRevLevelDial_sliderMoved(int position);
    void on_secondRevSendDial_sliderMoved(int position);

private:
    void count(const QString &slot, int position = -1);

    QHash<QString, int> m_calls;
    QHash<QString, int> m_positions;
};

// A window whose one by-name slot follows the page of the central tab
// widget: it shows whether, and when, the form binds slots by name.
class PageWatchingWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PageWatchingWindow(QWidget *parent = nullptr) : QMainWindow(parent) {}

    QList<int> pages;

public slots:
    void on_centralTabWidget_currentChanged(int index) { pages.append(index); }
};

#endif // STANDINWINDOW_H
