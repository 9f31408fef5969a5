/*
 * Draws one flat rectangle behind a plot, coloured by the widget's enabled state.
 */
#include "plotbackground.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

void paintPlotBackground(QPainter &painter, const QWidget &widget)
{
    const QPalette pal = QApplication::palette();
    const QColor base = widget.isEnabled() ? pal.color(QPalette::Active, QPalette::Base)
                                           : pal.color(QPalette::Disabled, QPalette::Base);
    QLinearGradient gradient(0, 0, 0, 350);
    gradient.setColorAt(0, base);
    // Both stops share one colour, so the gradient's fixed height of 350 shows no edge in taller
    // widgets.
    gradient.setColorAt(1, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(0, 0, widget.width(), widget.height());
}
