// Renders the user manual from its Markdown source into a PDF file.
//
// usage: zor_make_manual <input.md> <output.pdf> <version>
//
// "@VERSION@" in the source becomes the editor's version.

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The program name counts too, so three arguments give 4.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <input.md> <output.pdf> <version>\n", argv[0]);
        return 2;
    }
    // Must precede the application object, which chooses its platform plugin while being built;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(source.readAll());
    // Done before the Markdown is parsed, so markup characters in the version would take effect
    // too.
    text.replace(QStringLiteral("@VERSION@"), QString::fromLocal8Bit(argv[3]));

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QStringLiteral("ZOR Editor - User Manual"));
    writer.setCreator(QStringLiteral("ZOR Editor"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    document.setDefaultFont(font);
    document.setMarkdown(text);
    // The document has no page size of its own, so print() lays it out afresh to fit the writer's
    // pages.
    document.print(&writer);
    return 0;
}
