#pragma once
// A PDF page read back with poppler: its words with their boxes in millimetres
// from the page's top-left corner (pdftotext -bbox), and the page as a picture
// (pdftoppm).

#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

struct PdfWord {
    QString Text;
    double Left, Top, Right, Bottom; // mm
};

struct PdfText {
    int Pages = 0;
    double WidthMM = 0, HeightMM = 0; // of the first page
    std::vector<std::vector<PdfWord>> PageWords;

    const std::vector<PdfWord>& Words(int page = 0) const {
        return PageWords.at(static_cast<std::size_t>(page));
    }

    // The first run of consecutive words that reads `text` (split at blanks)
    // and starts within `tolerance` mm of (left, top); nothing when none does.
    std::optional<PdfWord> Find(const QString& text, double left, double top, double tolerance = 0.5,
                                int page = 0) const {
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        const auto& words = Words(page);
        for (std::size_t i = 0; i + parts.size() <= words.size(); ++i) {
            const PdfWord& w = words[i];
            if (std::abs(w.Left - left) > tolerance || std::abs(w.Top - top) > tolerance) continue;
            bool all = true;
            for (qsizetype k = 0; k < parts.size() && all; ++k)
                all = words[i + static_cast<std::size_t>(k)].Text == parts[k];
            if (all) return w;
        }
        return std::nullopt;
    }
    bool Contains(const QString& word, int page = 0) const {
        for (const PdfWord& w : Words(page))
            if (w.Text == word) return true;
        return false;
    }
    // The words whose top lies within `tolerance` of `top`, left to right.
    QStringList Line(double top, double tolerance = 0.5, int page = 0) const {
        QStringList line;
        for (const PdfWord& w : Words(page))
            if (std::abs(w.Top - top) <= tolerance) line << w.Text;
        return line;
    }
};

inline double PointsToMM(const QString& text) {
    return QLocale::c().toDouble(text) * 25.4 / 72.0;
}

inline QString Unescape(QString s) {
    s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    return s.replace("&amp;", "&");
}

inline PdfText ReadPdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    PdfText t;
    static const QRegularExpression page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    const QStringList pages = out.split("<page ");
    for (qsizetype i = 1; i < pages.size(); ++i) {
        const QString body = "<page " + pages[i];
        if (t.Pages == 0) {
            const auto m = page.match(body);
            if (m.hasMatch()) {
                t.WidthMM = PointsToMM(m.captured(1));
                t.HeightMM = PointsToMM(m.captured(2));
            }
        }
        ++t.Pages;
        std::vector<PdfWord> words;
        for (auto it = word.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            words.push_back({Unescape(m.captured(5)), PointsToMM(m.captured(1)), PointsToMM(m.captured(2)),
                             PointsToMM(m.captured(3)), PointsToMM(m.captured(4))});
        }
        t.PageWords.push_back(std::move(words));
    }
    return t;
}

// The first page at the given resolution.
inline QImage RenderPdfPage(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", pdf,
                         dir.filePath("page")});
    p.waitForFinished(60000);
    return QImage(dir.filePath("page.png"));
}
