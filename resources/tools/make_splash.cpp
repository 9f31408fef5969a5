// Draws the editor's splash picture (500 x 250) into a PNG file.
//
// usage: zor_make_splash <output.png> <version>
//
// The lower band stays light: start-up writes its step texts there, in black,
// aligned to the right and the bottom.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.png> <version>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const int width = 500;
    const int height = 250;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Upper panel: a dark blue plate with the name.
    QLinearGradient plate(0, 0, 0, 190);
    plate.setColorAt(0.0, QColor(24, 44, 78));
    plate.setColorAt(1.0, QColor(52, 94, 150));
    p.fillRect(0, 0, width, 190, plate);

    // Lower band for the start-up texts.
    p.fillRect(0, 190, width, 60, QColor(236, 236, 236));
    p.setPen(QPen(QColor(76, 163, 224), 3));
    p.drawLine(0, 190, width, 190);

    // Nine drawbars at the right of the plate, pulled out to different lengths.
    const int lengths[9] = { 80, 80, 60, 40, 70, 30, 50, 20, 35 };
    const QColor tips[9] = { QColor(139, 69, 19), QColor(139, 69, 19), Qt::white, Qt::white, Qt::black,
                             Qt::white, Qt::black, Qt::black, Qt::white };
    for (int i = 0; i < 9; ++i) {
        const int x = 300 + i * 20;
        p.fillRect(x + 5, 20, 4, lengths[i], QColor(200, 200, 200));
        QPainterPath tip;
        tip.addRoundedRect(QRectF(x, 20 + lengths[i], 14, 28), 3, 3);
        p.fillPath(tip, tips[i]);
        p.setPen(QColor(20, 20, 20));
        p.drawPath(tip);
    }

    // A strip of keys along the bottom of the plate.
    for (int k = 0; k < 35; ++k)
        p.fillRect(QRect(10 + k * 14, 150, 13, 36), Qt::white);
    const int blackKeys[5] = { 0, 1, 3, 4, 5 };
    for (int octave = 0; octave < 5; ++octave)
        for (int b : blackKeys)
            p.fillRect(QRect(10 + (octave * 7 + b) * 14 + 9, 150, 9, 22), QColor(20, 20, 20));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 18, 270, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZOR"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(22);
    p.setFont(subtitle);
    p.drawText(QRect(26, 84, 270, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Editor"));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(200, 215, 235));
    p.drawText(QRect(26, 114, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Sound module editor %1").arg(QString::fromLocal8Bit(argv[2])));

    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(12, 196, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vorpel"));
    p.end();

    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
