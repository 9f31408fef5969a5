/*
 * Builds a complete dialog in its constructor: two labelled combo boxes stacked above a row with
 * OK and Cancel. The buttons are wired to accept and reject, so the result of exec tells which one
 * was clicked. The choices themselves stay in the two public combo boxes.
 */
#include "qmydoublecomboboxdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An index below the item count becomes the current one (so -1 clears the
// selection); one at or past the end keeps the combo box's own choice.
void fillComboBox(QComboBox *comboBox, const QStringList &items, int index)
{
    comboBox->setEditable(false);
    comboBox->addItems(items);
    // With three items, index 2 picks the last and index 3 is ignored. For an empty list even
    // index 0 fails this test.
    if (index < comboBox->count())
        comboBox->setCurrentIndex(index);
}

} // namespace

QMyDoubleComboBoxDialog::QMyDoubleComboBoxDialog(QWidget *parent, QString title,
                                                 QString label1, QStringList items1, int index1,
                                                 QString label2, QStringList items2, int index2)
    : QDialog(parent)
{
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *firstLabel = new QLabel(label1, this);
    firstComboBox = new QComboBox(this);
    fillComboBox(firstComboBox, items1, index1);

    auto *secondLabel = new QLabel(label2, this);
    secondComboBox = new QComboBox(this);
    fillComboBox(secondComboBox, items2, index2);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttonLayout = new QHBoxLayout();
    buttonLayout->addWidget(okButton);
    buttonLayout->addWidget(cancelButton);

    layout->addWidget(firstLabel);
    layout->addWidget(firstComboBox);
    layout->addWidget(secondLabel);
    layout->addWidget(secondComboBox);
    layout->addLayout(buttonLayout);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // This has to follow the filling of the layout, because the hint is computed from the widgets
    // it holds.
    setFixedSize(minimumSizeHint());
}

// The widgets are children of the dialog, so Qt deletes them with it.
QMyDoubleComboBoxDialog::~QMyDoubleComboBoxDialog()
{
}
