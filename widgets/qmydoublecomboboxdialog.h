#ifndef QMYDOUBLECOMBOBOXDIALOG_H
#define QMYDOUBLECOMBOBOXDIALOG_H

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;

// A small fixed-size dialog that asks for two choices at once, each from its
// own list under its own label. After exec() returns Accepted the caller reads
// the current texts of the two combo boxes.
class QMyDoubleComboBoxDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QMyDoubleComboBoxDialog(QWidget *parent = nullptr,
                                     QString title = QStringLiteral("Title"),
                                     QString label1 = QStringLiteral("Label 1"),
                                     QStringList items1 = QStringList(),
                                     int index1 = 0,
                                     QString label2 = QStringLiteral("Label 2"),
                                     QStringList items2 = QStringList(),
                                     int index2 = 0);
    ~QMyDoubleComboBoxDialog() override;

    QComboBox *firstComboBox = nullptr;
    QComboBox *secondComboBox = nullptr;
};

#endif // QMYDOUBLECOMBOBOXDIALOG_H
