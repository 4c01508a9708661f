#include "SampleDocuments.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStringEncoder>

#include <cstdio>

namespace Daemon {

namespace {

// TIFF needs Qt's extra image plugins; without them the batches use the others.
QList<QByteArray> Formats()
{
    QList<QByteArray> formats;
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    for (const char* format : {"png", "jpg", "tiff", "bmp"}) {
        if (supported.contains(format))
            formats << format;
    }
    return formats;
}

// A page: a white sheet at 100 dpi with grey "lines of text" and a bar code
// of the page number, so that pages differ without a font.
QImage Page(int number)
{
    QImage image(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 70));
    for (int line = 0; line < 40; ++line) {
        const int width = 500 + ((number * 37 + line * 53) % 200);
        painter.drawRect(80, 140 + line * 24, width, 9);
    }
    painter.setBrush(QColor(20, 60, 160));
    for (int bit = 0; bit < 8; ++bit) {
        if (number & (1 << bit))
            painter.drawRect(80 + bit * 30, 60, 20, 40);
    }
    return image;
}

bool SaveImage(const QImage& image, const QString& path, const char* format, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image) || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString());
        return false;
    }
    return true;
}

bool SaveBytes(const QByteArray& bytes, const QString& path, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool SampleDocuments::WriteImageBatch(const QString& folder, const QString& name, int pages, QString& error)
{
    const QString partial = folder + QStringLiteral("/.") + name + QStringLiteral(".part");
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial)) {
        error = QStringLiteral("Cannot create %1").arg(partial);
        return false;
    }
    const QList<QByteArray> formats = Formats();
    for (int page = 1; page <= pages; ++page) {
        const QByteArray format = formats.value((page - 1) % formats.size(), "png");
        const QString file =
            partial + QStringLiteral("/page-%1.%2").arg(page, 2, 10, QLatin1Char('0')).arg(QLatin1String(format));
        if (!SaveImage(Page(page), file, format.constData(), error))
            return false;
    }
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(target) ||
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("Cannot move %1 to %2").arg(partial, target);
        return false;
    }
    return true;
}

bool SampleDocuments::Write(const QString& folder, int batches, QTextStream& out)
{
    const QString images = folder + QStringLiteral("/images");
    const QString texts = folder + QStringLiteral("/text");
    QString error;
    if (!QDir().mkpath(images) || !QDir().mkpath(texts)) {
        out << "Cannot create the folders under " << folder << "\n";
        return false;
    }
    bool ok = true;
    for (int batch = 1; ok && batch <= batches; ++batch) {
        const QString name = QStringLiteral("scan-batch-%1").arg(batch);
        if (!QFileInfo::exists(images + QLatin1Char('/') + name))
            ok = WriteImageBatch(images, name, 3 + batch % 4, error);
    }
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    ok = ok && SaveImage(Page(batches + 1), images + QStringLiteral("/single-page.png"), "png", error) &&
         SaveImage(tiny, images + QStringLiteral("/tiny-stamp.png"), "png", error) &&
         SaveBytes(QByteArrayLiteral("\xff\xd8\xff not really a JPEG"), images + QStringLiteral("/damaged.jpg"), error);
    const QString note = QStringLiteral("Delivery note 4711\nKunde: Müller & Söhne, Straße 5\nTotal: 120 €\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QByteArray utf16Bytes = utf16.encode(note);
    ok = ok && SaveBytes(note.toUtf8(), texts + QStringLiteral("/note-utf8.txt"), error) &&
         SaveBytes(QString(note).replace(QStringLiteral("€"), QStringLiteral("EUR")).toLatin1(),
                   texts + QStringLiteral("/note-latin1.txt"), error) &&
         SaveBytes(utf16Bytes, texts + QStringLiteral("/note-utf16.txt"), error);
    if (!ok) {
        out << error << "\n";
        return false;
    }
    out << "Sample documents written to " << folder << "\n";
    return true;
}

} // namespace Daemon
