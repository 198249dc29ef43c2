// PDF files read back for the tests: their text and word boxes through poppler's pdftotext and
// pdfinfo, and, where those cannot run, what the file itself tells.
#pragma once

#include <QDebug>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QSysInfo>

namespace pdf_reading {

inline bool on_windows() {
    return QSysInfo::kernelType() == QLatin1String("winnt");
}

// Poppler's tools are Linux programs here. Wine starts a Linux program for a Windows one, but
// hands it neither the pipes for its output nor the file names in their Unix form, and gives
// back no process to wait for; so without Windows builds of the tools on PATH, a Windows run
// checks what the file itself tells and skips reading it back. Elsewhere the tools must run.
inline constexpr const char* NO_POPPLER =
    "No poppler tools for Windows on PATH: under Wine, poppler's "
    "Linux programs cannot hand their output to a Windows program";

inline bool poppler_missing() {
    static const bool missing = on_windows() && [] {
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
        return !process.waitForStarted() || !process.waitForFinished(30000);
    }();
    return missing;
}

// The number of A4 pages of a whole PDF (its header and end mark there) as its page objects
// and their media boxes tell, without a PDF reader; -1 for any other file.
inline int a4_pages_in_file(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF")) {
        return -1;
    }
    const QString text = QString::fromLatin1(bytes);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b"));
    static const QRegularExpression a4(
        QStringLiteral("/MediaBox\\s*\\[0 0 595(\\.0+)? 842(\\.0+)?\\]"));
    const qsizetype pages = text.count(page);
    return pages > 0 && text.count(a4) == pages ? int(pages) : -1;
}

// The output of a poppler tool; fails the test when the tool fails.
inline QString poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << tool << "failed:" << process.readAllStandardError();
        return QStringLiteral("<%1 fehlgeschlagen>").arg(tool);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdf_text(const QString& pdf, int page = 0) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0) {
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    }
    return poppler(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

inline int page_count(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(poppler(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// Whether the pieces occur in the text in this order.
inline bool in_order(const QString& text, const QStringList& pieces) {
    qsizetype from = 0;
    for (const QString& piece : pieces) {
        from = text.indexOf(piece, from);
        if (from < 0) {
            qWarning() << "missing in order:" << piece;
            return false;
        }
        from += piece.size();
    }
    return true;
}

// The words of each page with their boxes, as poppler finds them.
struct Word {
    QString text;
    QRectF box;
};
inline QList<QList<Word>> page_words(const QString& pdf) {
    const QString html = poppler(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\"|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QList<Word>> pages;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        if (match.capturedLength(1) > 0) {
            pages.append(QList<Word>());
        } else if (!pages.isEmpty()) {
            pages.last().append(
                {match.captured(6),
                 QRectF(QPointF(match.captured(2).toDouble(), match.captured(3).toDouble()),
                        QPointF(match.captured(4).toDouble(), match.captured(5).toDouble()))});
        }
    }
    return pages;
}

} // namespace pdf_reading
