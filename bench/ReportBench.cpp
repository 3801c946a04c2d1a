// The report sheets a writer waits for: the Structure report and the Beat
// Sheet of the largest shipped sample and of a generated screenplay with 54
// entries of 5 KB each, filled, laid out and written as PDF, the whole road a
// preview or a print takes. Prints each sheet's median time, its page count and
// its share of the one second a preview may take to be ready.
//
//   report_bench [runs] [--pdf-dir DIR]   (DIR receives the PDFs to look at)
#include "app/reports/ReportSheets.h"
#include "app/reports/SheetDocument.h"
#include "app/reports/SheetPrinting.h"
#include "storydb/LegacyStoryFile.h"

#include <QApplication>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pv::StorySheet;
using pv::TPlotvane_Data;

constexpr double kPreviewBudgetMs = 1000;

fs::path LargestSample()
{
    fs::path largest;
    std::uintmax_t size = 0;
    for (const fs::directory_entry &file : fs::directory_iterator(fs::path(PV_DATA_DIR) / "Samples"))
        if (file.is_regular_file() && file.file_size() > size) {
            size = file.file_size();
            largest = file.path();
        }
    return largest;
}

// About `bytes` of prose with a line break now and then, as writers type it.
std::string Prose(int entry, std::size_t bytes)
{
    static const std::string words[] = {"Nora", "climbs", "the", "stairs", "while", "her", "brother", "waits",
                                        "below,", "counting", "the", "minutes", "until", "the", "train."};
    std::string text;
    for (std::size_t n = 0; text.size() < bytes; ++n) {
        text += words[(n + static_cast<std::size_t>(entry)) % std::size(words)];
        text += n % 97 == 96 ? "\r\n" : " ";
    }
    return text;
}

TPlotvane_Data GeneratedScreenplay()
{
    constexpr std::size_t kEntryBytes = 5 * 1024;
    TPlotvane_Data record;
    record.sName = "Fifty-Four Long Entries";
    record.sAuthor = "A Bench";
    int entry = 0;
    for (std::string *text : {&record.sCentralQuestion, &record.sBigYes, &record.sNo, &record.sBigNo,
                              &record.sFinalYes})
        *text = Prose(++entry, kEntryBytes);
    for (std::string &text : record.aActI)
        text = Prose(++entry, kEntryBytes);
    for (std::string &text : record.aActIIY)
        text = Prose(++entry, kEntryBytes);
    for (std::string &text : record.aActIIN)
        text = Prose(++entry, kEntryBytes);
    return record;
}

struct Sheet
{
    const char *name;
    StorySheet (*build)(const TPlotvane_Data &);
    std::unique_ptr<pv::SheetDocument> (*layOut)(const StorySheet &);
};

void Bench(const char *screenplayName, const TPlotvane_Data &record, int runs, const fs::path &pdfDir)
{
    const Sheet sheets[] = {{"Structure", &pv::BuildStructureSheet, &pv::StructureDocument},
                            {"Beat Sheet", &pv::BuildBeatSheet, &pv::BeatSheetDocument}};
    for (const Sheet &sheet : sheets) {
        std::vector<double> times;
        QByteArray pdf;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<pv::SheetDocument> document = sheet.layOut(sheet.build(record));
            pdf = pv::SheetPdf(*document, pv::SheetPageLayout(), QString::fromLatin1(sheet.name));
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            pages = document->pageCount();
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%-26s %-10s %6.1f ms  %3d pages  %7zu PDF bytes  %.2f of the 1 s preview budget\n",
                    screenplayName, sheet.name, median, pages, static_cast<std::size_t>(pdf.size()),
                    median / kPreviewBudgetMs);
        if (!pdfDir.empty()) {
            std::ofstream out(pdfDir / (std::string(screenplayName) + " - " + sheet.name + ".pdf"), std::ios::binary);
            out.write(pdf.constData(), pdf.size());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    fs::path pdfDir;
    for (int at = 1; at < argc; ++at) {
        if (std::strcmp(argv[at], "--pdf-dir") == 0 && at + 1 < argc)
            pdfDir = argv[++at];
        else
            runs = std::max(1, std::atoi(argv[at]));
    }
    QApplication application(argc, argv);

    const fs::path sample = LargestSample();
    TPlotvane_Data record;
    std::string problem;
    if (pv::ReadStoryFile(sample, record, &problem) != pv::StoryFileRead::Read) {
        std::fprintf(stderr, "report_bench: cannot read %s: %s\n", sample.c_str(), problem.c_str());
        return 1;
    }
    Bench(sample.stem().c_str(), record, runs, pdfDir);
    Bench("54 entries of 5 KB", GeneratedScreenplay(), runs, pdfDir);
    return 0;
}
