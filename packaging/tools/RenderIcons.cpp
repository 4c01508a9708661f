// Renders the application icon (an SVG) into the PNG sizes of the icon
// theme: RenderIcons SOURCE.svg OUTPUT_FOLDER NAME SIZE... writes
// OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five counts the program name, the three fixed arguments and at least one size.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: RenderIcons SOURCE.svg OUTPUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "RenderIcons: %s is not a readable SVG file\n", qPrintable(args[1]));
        return 1;
    }
    // Sizes are handled one by one, so "16 4" writes the 16 pixel icon before the 4 is refused.
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "RenderIcons: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without the fill they would show through wherever
        // the drawing is transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The painter has to let go of the image before it is saved.
        painter.end();
        // Size 48 gives OUTPUT_FOLDER/48x48/apps. mkpath also succeeds when the folder is already
        // there.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + args[3] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "RenderIcons: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
