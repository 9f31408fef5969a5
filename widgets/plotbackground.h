#ifndef PLOTBACKGROUND_H
#define PLOTBACKGROUND_H

class QPainter;
class QWidget;

// The background of the small plots (envelope, LFO): the whole widget
// filled with the application's Base colour of the widget's state (active
// or disabled), through a vertical gradient of that one colour. Leaves the
// painter without a pen and with that brush.
void paintPlotBackground(QPainter &painter, const QWidget &widget);

#endif // PLOTBACKGROUND_H
