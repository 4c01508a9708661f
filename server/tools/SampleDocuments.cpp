/*
 * Writes a folder of sample input: batches of page images, a few single images, notes in three
 * encodings, and imitated scans with the text they show. Write runs the whole sequence and stops
 * at the first failure, whose message travels back through the error parameter. For the scans,
 * PageText composes the words, ScannedPage draws and soils them, and MultiPageTiff packs several
 * pages into one file. What a page shows is computed from its number, not from a clock or a random
 * source. Batches and scans that exist already are left alone, while the small files are written
 * anew on each run.
 */
#include "SampleDocuments.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStringEncoder>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace Daemon {

namespace {

// TIFF needs Qt's extra image plugins; without them the batches use the others.
QList<QByteArray> Formats()
{
    // The order here decides which page of a batch gets which format. WriteImageBatch takes a
    // remainder by the list's size, so the list must not be empty.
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
    // 100 dots per inch are 100 / 0.0254 = 3937 dots per metre.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 70));
    for (int line = 0; line < 40; ++line) {
        // Widths run from 500 to 699, so a bar ends at 779 at most, inside the 827 pixels. Page 1
        // starts with 500 + 37 = 537.
        const int width = 500 + ((number * 37 + line * 53) % 200);
        painter.drawRect(80, 140 + line * 24, width, 9);
    }
    painter.setBrush(QColor(20, 60, 160));
    // The lowest bit is leftmost: page 5 (binary 101) gets bars at x = 80 and x = 140. Eight bits
    // are drawn, so the code repeats after 256 pages.
    for (int bit = 0; bit < 8; ++bit) {
        if (number & (1 << bit))
            painter.drawRect(80 + bit * 30, 60, 20, 40);
    }
    return image;
}

bool SaveImage(const QImage& image, const QString& path, const char* format, QString& error)
{
    // QSaveFile writes to a temporary file that takes the target's name at commit, so a failure
    // before that leaves an existing file as it was.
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
    // The order matters: commit is reached after a successful open and write, and is what makes
    // the file appear.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool SaveTextPages(const QStringList& pages, const QString& path, QString& error)
{
    // The form feed stands between pages, not after the last: three pages give two of them.
    return SaveBytes(pages.join(QLatin1Char('\f')).toUtf8(), path, error);
}

// Sentences of business letters; a page takes them in turn from its number on.
const char* const EnglishSentences[] = {
    "Thank you for your order of 14 March, which we confirm with this letter.",
    "The goods will be delivered to your warehouse in Southampton next week.",
    "Please pay the amount of 1,284.50 EUR within thirty days of the invoice date.",
    "Our driver will call you one hour before he arrives at the gate.",
    "If any item is damaged, write to us within five working days.",
    "We have enclosed the delivery note and a copy of the signed contract.",
    "The second part of the order follows as soon as the paper mill ships it.",
    "Questions about this invoice go to our accounts department in Leeds.",
    "Customer number 40711 appears on every document that we send you.",
    "We look forward to working with you again in the coming season.",
    "The prices include packing and transport but not the import duty.",
    "Kind regards from the whole team at Harbour Street Trading Limited.",
};
// Must have as many entries as EnglishSentences, because PageText uses that array's size for both
// languages; a shorter list would be read past its end.
const char* const GermanSentences[] = {
    "Vielen Dank für Ihre Bestellung vom 14. März, die wir hiermit bestätigen.",
    "Die Ware wird nächste Woche an Ihr Lager in Göttingen geliefert.",
    "Bitte überweisen Sie den Betrag von 1.284,50 EUR innerhalb von dreißig Tagen.",
    "Unser Fahrer ruft Sie eine Stunde vor der Ankunft an der Pforte an.",
    "Sollte ein Stück beschädigt sein, schreiben Sie uns binnen fünf Werktagen.",
    "Wir haben den Lieferschein und eine Kopie des Vertrags beigefügt.",
    "Der zweite Teil der Lieferung folgt, sobald die Papierfabrik ihn verschickt.",
    "Fragen zur Rechnung beantwortet unsere Buchhaltung in Düsseldorf.",
    "Ihre Kundennummer 40711 steht auf jedem Schreiben, das Sie erhalten.",
    "Größere Aufträge über fünfhundert Stück erhalten einen Rabatt.",
    "Die Preise enthalten Verpackung und Versand, jedoch keine Zölle.",
    "Mit freundlichen Grüßen aus der Straße der Einheit, Ihre Müller & Söhne GmbH.",
};
constexpr int LineCharacters = 64;

// A deterministic sequence for the specks, the same on every machine.
class Specks {
public:
    // The multiplication spreads neighbouring page numbers far apart. Overflow is intended here
    // and in Next: unsigned arithmetic wraps.
    explicit Specks(quint32 seed) : state(seed * 2654435761u + 1) {}
    quint32 Next(quint32 bound)
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so the lowest eight are
        // dropped. The bound must not be zero.
        return (state >> 8) % bound;
    }

private:
    quint32 state;
};

// Appends in little-endian order whatever the host's own order is, to match the "II" mark at the
// start of the TIFF.
void Put16(QByteArray& bytes, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), 2);
}

void Put32(QByteArray& bytes, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), 4);
}

} // namespace

bool SampleDocuments::WriteImageBatch(const QString& folder, const QString& name, int pages, QString& error)
{
    // The batch is built in a dot folder beside its target and renamed when complete, so it
    // appears under its name with its pages in place.
    const QString partial = folder + QStringLiteral("/.") + name + QStringLiteral(".part");
    // Clears what an interrupted run may have left, so that no old page ends up in the new batch.
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial)) {
        error = QStringLiteral("Cannot create %1").arg(partial);
        return false;
    }
    const QList<QByteArray> formats = Formats();
    for (int page = 1; page <= pages; ++page) {
        // Pages take the formats in turn: with all four available, page 1 is a PNG, page 4 a BMP
        // and page 5 a PNG again.
        const QByteArray format = formats.value((page - 1) % formats.size(), "png");
        const QString file =
            partial + QStringLiteral("/page-%1.%2").arg(page, 2, 10, QLatin1Char('0')).arg(QLatin1String(format));
        if (!SaveImage(Page(page), file, format.constData(), error))
            return false;
    }
    const QString target = folder + QLatin1Char('/') + name;
    // The check is needed besides the rename, since POSIX rename would silently replace an empty
    // folder of that name.
    if (QFileInfo::exists(target) ||
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("Cannot move %1 to %2").arg(partial, target);
        return false;
    }
    return true;
}

QString SampleDocuments::PageText(const QString& language, int number, int lines)
{
    // Any language other than "deu" gives English text.
    const bool german = language == QLatin1String("deu");
    const auto& sentences = german ? GermanSentences : EnglishSentences;
    const int count = static_cast<int>(std::size(EnglishSentences));
    QStringList words{german ? QStringLiteral("Rechnung") : QStringLiteral("Invoice"), QString::number(4700 + number)};
    // Gathers twelve words per line as a supply; what is left over is dropped, and if it ran out
    // the last rows would be empty. Page 1 starts at sentence 5, page 2 at 10, page 3 at 15 % 12 =
    // 3.
    for (int i = 0; words.size() < lines * 12; ++i)
        words << QString::fromUtf8(sentences[(number * 5 + i) % count]).split(QLatin1Char(' '));
    // The first two words form the heading, such as "Invoice 4701" for page 1. It counts as a
    // line, so the loop below starts at 1.
    const QString title = words.takeFirst();
    QString text = title + QLatin1Char(' ') + words.takeFirst() + QLatin1Char('\n');
    for (int line = 1; line < lines; ++line) {
        QString row;
        // The 1 is the space before the word: a row of 58 characters still takes a word of 5 (58 +
        // 1 + 5 = 64), but not one of 6.
        while (!words.isEmpty() && row.size() + 1 + words.first().size() <= LineCharacters)
            row += (row.isEmpty() ? QString() : QStringLiteral(" ")) + words.takeFirst();
        text += row + QLatin1Char('\n');
    }
    return text;
}

QImage SampleDocuments::ScannedPage(const QString& text, int number, bool faded)
{
    // Text cannot be drawn without a QGuiApplication; the null image tells the caller so, and
    // WriteScans turns it into an error.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QImage();
    // One byte per pixel, which the grain and dust loops below rely on when they index a scan line
    // by x.
    QImage image(2480, 3508, QImage::Format_Grayscale8); // A4 at 300 dpi
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(QColor(faded ? 228 : 250, faded ? 228 : 250, faded ? 228 : 250));
    {
        // The enclosing block ends the painter before the image is replaced by its scaled copy and
        // its pixels are changed directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(46); // 11 points
        painter.setFont(font);
        painter.setPen(QColor(faded ? 70 : 25, faded ? 70 : 25, faded ? 70 : 25));
        // A sheet laid slightly askew on the glass: up to 0.6 degrees either way.
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        // The two translations make the sheet turn about its centre instead of its top left
        // corner. Page 1 gives (7 - 5) * 0.12 = 0.24 degrees, page 7 gives 49 % 11 - 5 = 0 and
        // lies straight.
        painter.rotate(((number * 7) % 11 - 5) * 0.12);
        painter.translate(-image.width() / 2.0, -image.height() / 2.0);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int line = 0; line < lines.size(); ++line)
            painter.drawText(240, 420 + line * 84, lines[line]);
    }
    // A poor copy is blurred too, as a copy of a copy at low resolution.
    if (faded)
        image = image.scaled(image.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The paper's grain everywhere, and dust: single dark pixels.
    Specks specks(static_cast<quint32>(number));
    const int grain = faded ? 40 : 12;
    // The noise is drawn once into a table, not for each of the 8.7 million pixels. Values run
    // from -6 to 5, or from -20 to 19 on a faded page, whose paper of 228 becomes 208 to 247.
    std::vector<int> grainTable(65536);
    for (int& value : grainTable)
        value = int(specks.Next(grain)) - grain / 2;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        // Each row reads the table from another place, so the grain does not form vertical
        // stripes. The remainder by 65536 - 2480 = 63056 keeps a whole row inside the table: row 1
        // starts at 7919, row 8 at 63352 - 63056 = 296.
        const int* noise = grainTable.data() + (y * 7919) % (65536 - image.width());
        for (int x = 0; x < image.width(); ++x)
            row[x] = static_cast<uchar>(qBound(0, row[x] + noise[x], 255));
    }
    const int dust = faded ? 60000 : 2000;
    for (int i = 0; i < dust; ++i) {
        // x and y are drawn in statements of their own, which fixes the order of the calls and so
        // the place of each speck.
        const int x = static_cast<int>(specks.Next(image.width()));
        const int y = static_cast<int>(specks.Next(image.height()));
        image.scanLine(y)[x] = static_cast<uchar>(faded ? 60 + specks.Next(120) : 80 + specks.Next(120));
    }
    return image;
}

QByteArray SampleDocuments::MultiPageTiff(const QList<QImage>& pages)
{
    // Builds the file front to back: the header, then for each page its pixels, its resolution and
    // its directory. The length is given because the mark contains a zero byte.
    QByteArray bytes("II*\0", 4);
    Put32(bytes, 0); // the first directory's offset, filled in below
    // Position of the four bytes that must point to the next directory: first in the header, later
    // at the end of the previous page's directory.
    qsizetype link = 4;
    for (const QImage& source : pages) {
        const QImage page = source.convertToFormat(QImage::Format_Grayscale8);
        QByteArray raw;
        raw.reserve(qsizetype(page.width()) * page.height());
        // Rows are copied one at a time because QImage pads scan lines to a multiple of four
        // bytes, and the padding must not get into the strip.
        for (int y = 0; y < page.height(); ++y)
            raw.append(reinterpret_cast<const char*>(page.constScanLine(y)), page.width());
        // qCompress gives a zlib stream after a 4-byte length: TIFF's deflate.
        const QByteArray strip = qCompress(raw, 9).mid(4);
        const quint32 stripOffset = static_cast<quint32>(bytes.size());
        bytes += strip;
        // A TIFF directory has to start at an even offset. The 16 bytes of resolution that follow
        // keep it even.
        if (bytes.size() % 2)
            bytes.append('\0');
        const quint32 resolutionOffset = static_cast<quint32>(bytes.size());
        // Turns dots per metre back into dpi: 11811 * 0.0254 is 299.9994, rounded to 300. The
        // lower limit of 1 avoids a resolution of zero.
        const quint32 dpi = qMax(1, qRound(page.dotsPerMeterX() * 0.0254));
        for (int i = 0; i < 2; ++i) {
            Put32(bytes, dpi);
            Put32(bytes, 1);
        }
        const quint32 directory = static_cast<quint32>(bytes.size());
        const quint32 little = qToLittleEndian(directory);
        // The directory's place is known only now, so the earlier link is filled in afterwards.
        std::memcpy(bytes.data() + link, &little, 4);
        struct Entry {
            quint16 tag, type;
            quint32 value;
        };
        // TIFF wants the entries in ascending order of tag, so a new one has to be inserted at its
        // place. Type 5 values do not fit an entry, which holds their offset instead.
        const Entry entries[] = {
            {256, 4, static_cast<quint32>(page.width())},
            {257, 4, static_cast<quint32>(page.height())},
            {258, 3, 8},
            {259, 3, 8}, // deflate
            {262, 3, 1},
            {273, 4, stripOffset},
            {277, 3, 1},
            {278, 4, static_cast<quint32>(page.height())},
            {279, 4, static_cast<quint32>(strip.size())},
            {282, 5, resolutionOffset},
            {283, 5, resolutionOffset + 8},
            {296, 3, 2}, // inches
        };
        Put16(bytes, static_cast<quint16>(std::size(entries)));
        for (const Entry& entry : entries) {
            Put16(bytes, entry.tag);
            Put16(bytes, entry.type);
            Put32(bytes, 1);
            // A type 3 value takes two bytes and stands first in the four-byte field; the two zero
            // bytes fill it up, so that an entry stays 12 bytes long.
            if (entry.type == 3) {
                Put16(bytes, static_cast<quint16>(entry.value));
                Put16(bytes, 0);
            } else {
                Put32(bytes, entry.value);
            }
        }
        // The zero written here ends the chain unless another page follows and overwrites it.
        link = bytes.size();
        Put32(bytes, 0);
    }
    return bytes;
}

bool SampleDocuments::WriteScans(const QString& folder, QString& error)
{
    const QString scans = folder + QStringLiteral("/scans");
    const QString texts = folder + QStringLiteral("/scans-text");
    if (!QDir().mkpath(scans) || !QDir().mkpath(texts)) {
        error = QStringLiteral("Cannot create the folders under %1").arg(folder);
        return false;
    }
    struct Scan {
        const char* name;
        const char* format;
        QList<QPair<const char*, int>> pages; // language and number
        bool faded = false;
    };
    // The page numbers differ throughout the list, as they choose the sentences, the tilt and the
    // noise. An entry with several pages must be named "tif", because it is written as TIFF
    // whatever its format says.
    const QList<Scan> list{
        {"letter-en", "png", {{"eng", 1}}},
        {"brief-de", "jpg", {{"deu", 2}}},
        {"order-en", "tif", {{"eng", 3}, {"eng", 4}, {"eng", 5}}},
        {"lieferung-de", "tif", {{"deu", 6}, {"deu", 7}}},
        {"mixed-en-de", "tif", {{"eng", 8}, {"deu", 9}}},
        {"faded-copy-en", "png", {{"eng", 10}}, true},
    };
    for (const Scan& scan : list) {
        const QString name = QString::fromLatin1(scan.name) + QLatin1Char('.') + QLatin1String(scan.format);
        // An existing image skips its text file too; to have a scan drawn again, remove the image.
        if (QFileInfo::exists(scans + QLatin1Char('/') + name))
            continue;
        QStringList pageTexts;
        QList<QImage> images;
        for (const auto& [language, number] : scan.pages) {
            // The same string is drawn and saved, so the text file holds exactly what was drawn on
            // the page.
            pageTexts << PageText(QLatin1String(language), number);
            images << ScannedPage(pageTexts.last(), number, scan.faded);
            if (images.last().isNull()) {
                error = QStringLiteral("Drawing text needs fonts (a QGuiApplication)");
                return false;
            }
        }
        const QString path = scans + QLatin1Char('/') + name;
        const bool written = images.size() > 1 ? SaveBytes(MultiPageTiff(images), path, error)
                                               : SaveImage(images.first(), path, scan.format, error);
        if (!written ||
            !SaveTextPages(pageTexts, texts + QLatin1Char('/') + QLatin1String(scan.name) + QStringLiteral(".txt"),
                           error))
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
        // Existing batches must be skipped here, since WriteImageBatch fails when its target
        // exists. New ones get 3 to 6 pages: batch 1 has 4, batch 3 has 6, batch 4 has 3.
        if (!QFileInfo::exists(images + QLatin1Char('/') + name))
            ok = WriteImageBatch(images, name, 3 + batch % 4, error);
    }
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    // The chain stops at the first failure, so error keeps that message. The last file begins like
    // a JPEG but holds plain text, so it cannot be decoded.
    ok = ok && SaveImage(Page(batches + 1), images + QStringLiteral("/single-page.png"), "png", error) &&
         SaveImage(tiny, images + QStringLiteral("/tiny-stamp.png"), "png", error) &&
         SaveBytes(QByteArrayLiteral("\xff\xd8\xff not really a JPEG"), images + QStringLiteral("/damaged.jpg"), error);
    const QString note = QStringLiteral("Delivery note 4711\nKunde: Müller & Söhne, Straße 5\nTotal: 120 €\n");
    // The byte order mark is put before the text, so that a reader can tell the encoding and the
    // byte order.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QByteArray utf16Bytes = utf16.encode(note);
    // Latin-1 has no euro sign, so it is spelled out for that file; the umlauts and the ß exist
    // there and stay.
    ok = ok && SaveBytes(note.toUtf8(), texts + QStringLiteral("/note-utf8.txt"), error) &&
         SaveBytes(QString(note).replace(QStringLiteral("€"), QStringLiteral("EUR")).toLatin1(),
                   texts + QStringLiteral("/note-latin1.txt"), error) &&
         SaveBytes(utf16Bytes, texts + QStringLiteral("/note-utf16.txt"), error) && WriteScans(folder, error);
    if (!ok) {
        out << error << "\n";
        return false;
    }
    out << "Sample documents written to " << folder << "\n";
    return true;
}

} // namespace Daemon
