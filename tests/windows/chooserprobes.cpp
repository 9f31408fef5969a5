/*
 * Collects the push buttons of a chooser's two scroll columns by object name and works out which
 * one is checked.
 */
#include "chooserprobes.h"

#include <QLayout>
#include <QPushButton>
#include <QWidget>

namespace {

QList<QPushButton *> columnButtons(const QWidget &chooser, const char *contents)
{
    QList<QPushButton *> buttons;
    auto *widget = chooser.findChild<QWidget *>(contents);
    if (!widget || !widget->layout())
        return buttons;
    QLayout *layout = widget->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and other widgets give a null cast and are skipped, so list indexes count
        // buttons, not layout items.
        if (auto *button = qobject_cast<QPushButton *>(layout->itemAt(i)->widget()))
            buttons << button;
    }
    return buttons;
}

} // namespace

QList<QPushButton *> familyButtons(const QWidget &chooser)
{
    return columnButtons(chooser, "familyScrollAreaWidgetContents");
}

QList<QPushButton *> voiceButtons(const QWidget &chooser)
{
    return columnButtons(chooser, "voiceScrollAreaWidgetContents");
}

int checkedIndex(const QList<QPushButton *> &buttons)
{
    int found = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            // With buttons 1 and 3 checked, found is already 1 when 3 is reached, and the result
            // is -2.
            if (found >= 0)
                return -2;
            found = i;
        }
    }
    return found;
}
