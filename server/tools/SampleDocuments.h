#pragma once
// Small documents for trying an installation out, drawn with Qt (no
// download): batches of page images in PNG, JPEG, TIFF and BMP, single images,
// a tiny one and an unreadable one, text files in UTF-8, Latin-1 and UTF-16,
// and scanned pages of known text in English and German for text recognition
// (the text of each beside them). Each file and batch folder appears at once
// (written under a dot name, then renamed), so the folder may be a hot folder.

#include <QImage>
#include <QList>
#include <QString>
#include <QTextStream>

namespace Daemon {

class SampleDocuments {
public:
    // FOLDER/images/... and FOLDER/text/...; false with an error on out.
    static bool Write(const QString& folder, int batches, QTextStream& out);
    // Only the images of one batch, pages pages, into folder/name.
    static bool WriteImageBatch(const QString& folder, const QString& name, int pages, QString& error);

    // The text of a scanned page: "eng" or "deu", varied by number. Lines
    // end with \n.
    static QString PageText(const QString& language, int number, int lines = 24);
    // The text drawn as a scanner gives it: A4 at 300 dpi, grey, DejaVu Sans
    // at 11 points, a slight skew and specks. Faded: a poor copy (low contrast,
    // heavy noise). Needs a QGuiApplication (fonts); a null image without.
    static QImage ScannedPage(const QString& text, int number, bool faded = false);
    // Grey pages as one multi-page TIFF (deflate, with their resolution).
    static QByteArray MultiPageTiff(const QList<QImage>& pages);
    // FOLDER/scans/ (PNG, JPEG and multi-page TIFF pages, one faded copy)
    // and FOLDER/scans-text/ (each scan's text, pages separated by a form
    // feed as pdftotext writes them).
    static bool WriteScans(const QString& folder, QString& error);
};

} // namespace Daemon
