// The kill soak: a writer killed again and again while it saves must never cost
// the user their story. A child process loads the database and stores edits to
// a few screenplays in a loop, telling the parent over a pipe when each store
// starts and when it has returned success; the parent kills it with SIGKILL,
// half of the kills at a uniformly random moment inside a store and half in its
// last quarter (where the new file takes the old one's place), and then checks
// what the child left:
//
//   - "Plotvane.xml" loads and is a whole database;
//   - every screenplay of the generated database is there once, untouched ones
//     exactly as generated, edited ones holding their last confirmed version or
//     the one that was being stored;
//   - every backup that exists loads, is whole and holds every screenplay;
//   - none of the six backups is missing (the warm-up made them all): a kill
//     leaves the series without a gap.
//
// The next child goes on from the database as left. A fault is counted once,
// shown with the folder as it was, and mended before the next round so that it
// is not counted again: a database that does not load is opened the way the
// program opens it at start, a lost screenplay is put back under its own id
// without rotating the backups.
//
// Usage: kill_soak [kills] [--screenplays N] [--seed N] [--keep]
#include "GeneratedDatabase.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryReuse.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options
{
    int kills = 1000;
    int screenplays = 103; // about 7 MB
    std::uint32_t seed = 20261214;
    bool keep = false;
};

// One message of the writer. Each is written whole in one write of less than
// PIPE_BUF bytes, so a kill never leaves half a message in the pipe.
struct Report
{
    enum Kind : std::int32_t { Started = 1, Confirmed = 2, Failed = 3 };
    std::int32_t kind = 0;
    std::int32_t screenplay = 0; // index into the edited screenplays
    std::int64_t version = 0;
};

constexpr int kEditedScreenplays = 6;
constexpr int kWarmUpStores = 12;
constexpr int kFaultCopies = 3;
constexpr std::string_view kVersionPrefix = "Version ";

// One of the screenplays the writer edits, as generated.
struct Edited
{
    std::string id;
    pv::TPlotvane_Data original;
};

// Version 0 is the screenplay as generated; version n carries its number in
// front of the formula entry and is otherwise the same, so a screenplay read
// back names the version it is and can be compared with it field by field.
pv::TPlotvane_Data VersionOf(const Edited &edited, std::int64_t version)
{
    pv::TPlotvane_Data record = edited.original;
    if (version > 0)
        record.sFormula = std::string(kVersionPrefix) + std::to_string(version) + ". " + record.sFormula;
    return record;
}

// The version the record is, when it is one of the screenplay's versions exactly.
std::optional<std::int64_t> VersionIn(const pv::TPlotvane_Data &record, const Edited &edited)
{
    std::int64_t version = 0;
    if (pv::StartsWith(record.sFormula, kVersionPrefix)) {
        const std::string_view rest = std::string_view(record.sFormula).substr(kVersionPrefix.size());
        const auto number = pv::ParseInt64(rest.substr(0, rest.find('.')));
        if (!number || *number <= 0)
            return std::nullopt;
        version = *number;
    }
    if (!pv::SameStoryRecord(record, VersionOf(edited, version)))
        return std::nullopt;
    return version;
}

bool WriteReport(int fd, const Report &report)
{
    return write(fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
}

// A whole report, or nothing at the end of the pipe. Waits at most `timeout`.
enum class ReadResult { Report, End, TimedOut };
ReadResult ReadReport(int fd, Report &report, std::chrono::milliseconds timeout)
{
    pollfd waiting{fd, POLLIN, 0};
    int ready;
    do
        ready = poll(&waiting, 1, static_cast<int>(timeout.count()));
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return ReadResult::TimedOut;
    char *into = reinterpret_cast<char *>(&report);
    std::size_t got = 0;
    while (got < sizeof report) {
        const ssize_t n = read(fd, into + got, sizeof report - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReadResult::End;
        got += static_cast<std::size_t>(n);
    }
    return ReadResult::Report;
}

std::string FolderListing(const fs::path &folder)
{
    std::string listing;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const auto &entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    for (const auto &entry : entries) {
        struct stat status{};
        if (lstat(entry.path().c_str(), &status) != 0)
            continue;
        char line[512];
        std::snprintf(line, sizeof line, "      %-24s %10lld bytes  inode %llu  links %lu\n",
                      entry.path().filename().c_str(), static_cast<long long>(status.st_size),
                      static_cast<unsigned long long>(status.st_ino),
                      static_cast<unsigned long>(status.st_nlink));
        listing += line;
    }
    return listing;
}

class Soak
{
public:
    explicit Soak(const Options &options) : m_options(options), m_random(options.seed) {}

    int Run()
    {
        const auto start = Clock::now();
        if (!Prepare())
            return 2;
        if (!WarmUp())
            return Finish(start, 2);
        std::printf("Mean store: %.1f ms over %d warm-up stores; killing %d times\n",
                    m_meanStore * 1e3, kWarmUpStores, m_options.kills);
        m_confirmedStores = 0; // from here on, the stores the kills cut between
        std::fflush(stdout);
        const int progressEvery = std::max(10, m_options.kills / 20);
        for (int round = 1; round <= m_options.kills; ++round) {
            if (!Round(round))
                return Finish(start, 2);
            if (round % progressEvery == 0 || round == m_options.kills) {
                std::printf("  %5d kills, %6.1f s: %lld confirmed stores, %d inside a store, "
                            "faults %d / %d / %d / %d\n",
                            round, Seconds(start), m_confirmedStores, m_insideUniform + m_insideLate,
                            m_databaseFailures, m_screenplaysLost, m_damagedBackups, m_backupGaps);
                std::fflush(stdout);
            }
        }
        return Finish(start, Faults() ? 1 : 0);
    }

private:
    static double Seconds(Clock::time_point since)
    {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    int Faults() const
    {
        return m_databaseFailures + m_screenplaysLost + m_damagedBackups + m_backupGaps + m_writerFailures;
    }

    int Finish(Clock::time_point start, int status)
    {
        const int uniform = (m_kills + 1) / 2, late = m_kills / 2;
        std::printf("\nKill soak on a database of %.1f MB with %zu screenplays (%zu edited), seed %" PRIu32
                    ", %.1f s\n",
                    m_databaseBytes / 1e6, m_allIds.size(), m_edited.size(), m_options.seed,
                    Seconds(start));
        std::printf("  kills                         %6d  (inside a store: %d of %d at a uniform moment,"
                    " %d of %d in the last quarter)\n",
                    m_kills, m_insideUniform, uniform, m_insideLate, late);
        std::printf("  confirmed stores              %6lld\n", m_confirmedStores);
        std::printf("  databases that fail to load   %6d\n", m_databaseFailures);
        std::printf("  screenplays lost              %6d\n", m_screenplaysLost);
        std::printf("  damaged backups               %6d\n", m_damagedBackups);
        std::printf("  backup series with a gap      %6d\n", m_backupGaps);
        if (m_writerFailures)
            std::printf("  writers that failed unkilled  %6d\n", m_writerFailures);
        std::error_code ignored;
        if (m_options.keep || Faults() || status == 2)
            std::printf("The folder is kept: %s\n", m_folder.c_str());
        else
            fs::remove_all(m_folder, ignored);
        std::fflush(stdout);
        return status;
    }

    bool Prepare()
    {
        std::string pattern = (fs::temp_directory_path() / "plotvane-kill-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "No temporary folder: %s\n", std::strerror(errno));
            return false;
        }
        m_folder = pattern;
        const pv::bench::Database database =
            pv::bench::GenerateDatabaseOfScreenplays(m_folder, m_options.screenplays);
        m_databaseBytes = database.disk.size();

        const pv::StoryDbIndex index = pv::IndexStoryDatabase(database.text);
        for (const pv::ObjectSpan &span : index.objects)
            if (span.kind == pv::kScreenplayKind)
                m_allIds.push_back(span.id);
        const std::size_t count = m_allIds.size();
        const std::size_t edited = std::min<std::size_t>(kEditedScreenplays, count);
        std::set<std::size_t> editedAt;
        for (std::size_t i = 0; i < edited; ++i)
            editedAt.insert(edited == 1 ? 0 : i * (count - 1) / (edited - 1));
        for (const pv::ObjectSpan &span : index.objects) {
            if (span.kind != pv::kScreenplayKind)
                continue;
            const std::string object = pv::ObjectText(database.text, span);
            pv::TPlotvane_Data record;
            if (!pv::ParseScreenplayObject(object, span.id, record)) {
                std::fprintf(stderr, "The generated screenplay %s does not parse.\n", span.id.c_str());
                return false;
            }
            const std::size_t at = m_originals.size();
            m_originals.emplace(span.id, record);
            if (editedAt.count(at)) {
                m_edited.push_back({span.id, record});
                m_editedIndex[span.id] = m_edited.size() - 1;
            } else {
                m_untouched.emplace(span.id, object);
            }
        }
        m_confirmed.assign(m_edited.size(), 0);
        std::printf("Kill soak in %s: %.1f MB, %zu screenplays, edits to %zu of them\n",
                    m_folder.c_str(), m_databaseBytes / 1e6, count, m_edited.size());
        return !m_edited.empty();
    }

    // The writer: loads the database as the program does at start and stores
    // one edit after another until it is killed (or has made `limit` stores).
    [[noreturn]] void Writer(int fd, std::uint32_t seed, int limit)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::mt19937 random(seed);
        const pv::LoadedStoryDatabase loaded = pv::LoadStoryDatabase(m_folder);
        if (!loaded || pv::StoryDatabaseDamage(loaded.text)) {
            WriteReport(fd, {Report::Failed, -1, 0});
            _exit(3);
        }
        std::string text = loaded.text;
        std::int64_t version = m_nextVersion;
        for (int store = 0; limit == 0 || store < limit; ++store, ++version) {
            const auto screenplay = static_cast<std::int32_t>(random() % m_edited.size());
            const pv::TPlotvane_Data record = VersionOf(m_edited[static_cast<std::size_t>(screenplay)], version);
            if (!WriteReport(fd, {Report::Started, screenplay, version}))
                _exit(4);
            pv::StoryDbResult stored = pv::StoreScreenplay(m_folder, text, record);
            if (!stored) {
                std::fprintf(stderr, "A store failed: %s\n", stored.error.c_str());
                WriteReport(fd, {Report::Failed, screenplay, version});
                _exit(3);
            }
            if (!WriteReport(fd, {Report::Confirmed, screenplay, version}))
                _exit(4);
            text = std::move(stored.savedText);
        }
        _exit(0);
    }

    struct Child
    {
        pid_t pid = -1;
        int fd = -1;
    };

    std::optional<Child> StartWriter(int limit)
    {
        int ends[2];
        if (pipe(ends) != 0) {
            std::fprintf(stderr, "No pipe: %s\n", std::strerror(errno));
            return std::nullopt;
        }
        const std::uint32_t seed = static_cast<std::uint32_t>(m_random());
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            std::fprintf(stderr, "No fork: %s\n", std::strerror(errno));
            return std::nullopt;
        }
        if (pid == 0) {
            close(ends[0]);
            Writer(ends[1], seed, limit);
        }
        close(ends[1]);
        return Child{pid, ends[0]};
    }

    // What the parent has heard of the current writer.
    struct Heard
    {
        std::optional<Report> storing; // started and not confirmed
        int started = 0;
        bool failed = false;
        std::int64_t highestVersion = 0;
    };

    void Take(const Report &report, Heard &heard)
    {
        heard.highestVersion = std::max(heard.highestVersion, report.version);
        switch (report.kind) {
        case Report::Started:
            heard.storing = report;
            ++heard.started;
            break;
        case Report::Confirmed:
            if (report.screenplay >= 0 && static_cast<std::size_t>(report.screenplay) < m_confirmed.size())
                m_confirmed[static_cast<std::size_t>(report.screenplay)] = report.version;
            heard.storing.reset();
            ++m_confirmedStores;
            break;
        default:
            heard.failed = true;
            break;
        }
    }

    // Every report left in the pipe of a writer that has ended.
    void Drain(int fd, Heard &heard)
    {
        Report report;
        while (ReadReport(fd, report, std::chrono::seconds(10)) == ReadResult::Report)
            Take(report, heard);
        close(fd);
    }

    // A writer that makes its stores unkilled, timed from its reports the way
    // the kills are timed.
    bool WarmUp()
    {
        const auto child = StartWriter(kWarmUpStores);
        if (!child)
            return false;
        Heard heard;
        std::vector<double> durations;
        Clock::time_point startedAt{};
        Report report;
        while (ReadReport(child->fd, report, std::chrono::minutes(2)) == ReadResult::Report) {
            if (report.kind == Report::Started)
                startedAt = Clock::now();
            else if (report.kind == Report::Confirmed)
                durations.push_back(std::chrono::duration<double>(Clock::now() - startedAt).count());
            Take(report, heard);
        }
        close(child->fd);
        int status = 0;
        waitpid(child->pid, &status, 0);
        m_nextVersion = heard.highestVersion + 1;
        if (heard.failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || durations.empty()) {
            std::fprintf(stderr, "The warm-up writer failed (status %d).\n", status);
            return false;
        }
        // The first store meets cold caches; the rest are what the kills meet.
        if (durations.size() > 1)
            durations.erase(durations.begin());
        double sum = 0;
        for (double d : durations)
            sum += d;
        m_meanStore = sum / static_cast<double>(durations.size());
        return Check(0, heard);
    }

    bool Round(int round)
    {
        const bool late = round % 2 == 0;
        const int target = 1 + static_cast<int>(m_random() % 3);
        const double fraction = std::uniform_real_distribution<double>(late ? 0.75 : 0.0, 1.0)(m_random);
        const auto delay = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(fraction * m_meanStore));

        const auto child = StartWriter(0);
        if (!child)
            return false;
        Heard heard;
        Report report;
        Clock::time_point startedAt{};
        bool reached = false;
        while (!reached) {
            const ReadResult result = ReadReport(child->fd, report, std::chrono::minutes(2));
            if (result != ReadResult::Report)
                break;
            Take(report, heard);
            if (report.kind == Report::Started && heard.started == target) {
                startedAt = Clock::now();
                reached = true;
            }
        }
        if (reached)
            std::this_thread::sleep_until(startedAt + delay);
        ::kill(child->pid, SIGKILL);
        int status = 0;
        waitpid(child->pid, &status, 0);
        Drain(child->fd, heard);
        ++m_kills;
        m_nextVersion = std::max(m_nextVersion, heard.highestVersion + 1);

        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL || heard.failed || !reached) {
            ++m_writerFailures;
            std::printf("kill %d: the writer ended before it was killed (status %d)%s\n", round, status,
                        heard.failed ? ", reporting a failed store or load" : "");
            KeepCopy(round);
        }
        if (heard.storing)
            ++(late ? m_insideLate : m_insideUniform);
        return Check(round, heard);
    }

    // A copy of the folder as the fault left it, before anything is mended;
    // the first few faults only, each once.
    void KeepCopy(int round)
    {
        if (m_faultCopies >= kFaultCopies || m_copiedRound == round)
            return;
        ++m_faultCopies;
        m_copiedRound = round;
        const fs::path copy = m_folder.string() + "-kill-" + std::to_string(round);
        std::error_code error;
        fs::copy(m_folder, copy, fs::copy_options::recursive, error);
        std::printf("    the folder as it was is copied to %s\n", copy.c_str());
    }

    // Checks the folder after a kill (0: after the warm-up) and mends what is
    // found wrong. False when the soak cannot go on.
    bool Check(int round, const Heard &heard)
    {
        bool faulty = false;
        const std::string listing = FolderListing(m_folder);
        const auto fault = [&](const std::string &what) {
            if (!faulty)
                std::printf("%s: fault found; the folder:\n%s",
                            round ? ("kill " + std::to_string(round)).c_str() : "after the warm-up",
                            listing.c_str());
            faulty = true;
            std::printf("    %s\n", what.c_str());
        };

        // The database and the backups, before anything is mended.
        pv::LoadedStoryDatabase loaded = pv::LoadStoryDatabase(m_folder);
        const std::optional<std::string> damage =
            loaded ? pv::StoryDatabaseDamage(loaded.text) : std::optional<std::string>(loaded.error);
        if (damage) {
            ++m_databaseFailures;
            fault("\"Plotvane.xml\" does not load: " + *damage);
        }
        std::string missing;
        for (int generation = 0; generation < pv::kBackupCount; ++generation) {
            const fs::path backup = pv::StoryBackupPath(m_folder, generation);
            std::error_code absent;
            if (!fs::exists(backup, absent))
                missing += (missing.empty() ? "" : ", ") + backup.filename().string();
            CheckBackup(backup, fault);
        }
        if (!missing.empty()) {
            ++m_backupGaps;
            fault("the backup series has a gap: " + missing + " missing");
        }
        if (faulty)
            KeepCopy(round);

        // A database that does not load is opened as the program opens it at
        // start, which restores the newest sound backup.
        bool restored = false;
        if (damage) {
            const pv::StoryDatabaseOpening opened = pv::OpenStoryDatabase(m_folder);
            for (const std::string &message : opened.messages)
                std::printf("    on opening: %s\n", message.c_str());
            if (!opened) {
                std::printf("    it cannot be opened either (%s); the soak stops\n", opened.error.c_str());
                return false;
            }
            loaded.text = opened.text;
            restored = true;
        }

        // The screenplays.
        const std::string text = std::move(loaded.text);
        std::vector<std::string> mend;
        const pv::StoryDbIndex index = pv::IndexStoryDatabase(text);
        std::map<std::string, std::vector<const pv::ObjectSpan *>> spans;
        for (const pv::ObjectSpan &span : index.objects)
            if (span.kind == pv::kScreenplayKind)
                spans[span.id].push_back(&span);
        for (const std::string &id : m_allIds) {
            const auto &found = spans[id];
            const auto untouched = m_untouched.find(id);
            std::string problem;
            if (found.size() != 1) {
                problem = found.empty() ? "is gone" : "is there " + std::to_string(found.size()) + " times";
                mend.push_back(id);
            } else if (untouched != m_untouched.end()) {
                if (pv::ObjectText(text, *found.front()) != untouched->second) {
                    problem = "has changed, though it was never edited";
                    mend.push_back(id);
                }
            } else {
                const std::size_t at = m_editedIndex.at(id);
                pv::TPlotvane_Data record;
                std::optional<std::int64_t> version;
                if (pv::ParseScreenplayObject(pv::ObjectText(text, *found.front()), id, record))
                    version = VersionIn(record, m_edited[at]);
                const bool beingStored =
                    heard.storing && static_cast<std::size_t>(heard.storing->screenplay) == at;
                const std::string wanted =
                    "its last confirmed version " + std::to_string(m_confirmed[at])
                    + (beingStored ? " or version " + std::to_string(heard.storing->version) + " being stored"
                                   : std::string());
                if (!version) {
                    problem = "holds none of its versions, not " + wanted;
                    mend.push_back(id);
                } else if (*version != m_confirmed[at] && !(beingStored && *version == heard.storing->version)) {
                    problem = "holds version " + std::to_string(*version) + ", not " + wanted;
                }
                if (version)
                    m_confirmed[at] = *version; // what the next writer goes on from
            }
            // After a restore from a backup, older versions are what the
            // program's recovery gives; the failure is counted already.
            if (!problem.empty() && !restored) {
                ++m_screenplaysLost;
                fault("screenplay " + id + " " + problem);
            }
        }
        if (faulty)
            KeepCopy(round);
        return mend.empty() || Mend(text, index, mend);
    }

    // Puts the screenplays back as they should be, each once and under its own
    // id (a store would give a missing one a new id), leaving the backups alone.
    bool Mend(const std::string &text, const pv::StoryDbIndex &index, const std::vector<std::string> &ids)
    {
        const std::set<std::string> wanted(ids.begin(), ids.end());
        const std::size_t closing = index.closing.value_or(text.size());
        std::string mended;
        std::size_t from = 0;
        for (const pv::ObjectSpan &span : index.objects) {
            if (span.kind != pv::kScreenplayKind || !wanted.count(span.id) || span.begin < from
                || span.end > closing)
                continue;
            mended.append(text, from, span.begin - from);
            from = span.end;
        }
        mended.append(text, from, closing - from);
        for (const std::string &id : ids) {
            const auto edited = m_editedIndex.find(id);
            mended += pv::BuildScreenplayObject(edited == m_editedIndex.end()
                                                    ? m_originals.at(id)
                                                    : VersionOf(m_edited[edited->second],
                                                                m_confirmed[edited->second]));
        }
        mended.append(text, closing, std::string::npos);
        if (!index.closing)
            mended += "</database>\r\n";
        const pv::StoryDbResult saved = pv::SaveStoryDatabase(m_folder, mended, pv::BackupPolicy::Keep);
        if (!saved) {
            std::printf("    the screenplays cannot be put back (%s); the soak stops\n", saved.error.c_str());
            return false;
        }
        for (const std::string &id : ids)
            if (m_untouched.count(id))
                m_untouched[id] = pv::GetScreenplayObject(saved.savedText, id);
        std::printf("    put back: %zu screenplays\n", ids.size());
        return true;
    }

    // A backup is checked once: rotation only renames it, and anything that
    // rewrote it would give it a new modification time. Checking every backup
    // after every kill would spend most of the soak reading the same files.
    template<class Fault>
    void CheckBackup(const fs::path &path, const Fault &fault)
    {
        struct stat status{};
        if (stat(path.c_str(), &status) != 0)
            return;
        const auto key = std::make_tuple(status.st_ino, status.st_size, status.st_mtim.tv_sec,
                                         status.st_mtim.tv_nsec);
        if (m_soundBackups.count(key) || m_damagedBackupKeys.count(key))
            return;
        std::string error;
        std::optional<std::string> damage;
        if (const auto bytes = pv::platform::ReadFileBytes(path, &error)) {
            const std::string text = pv::StoryTextFromFileBytes(*bytes);
            damage = pv::StoryDatabaseDamage(text);
            if (!damage) {
                std::set<std::string> ids;
                for (const pv::ObjectSpan &span : pv::IndexStoryDatabase(text).objects)
                    if (span.kind == pv::kScreenplayKind)
                        ids.insert(span.id);
                for (const std::string &id : m_allIds)
                    if (!ids.count(id)) {
                        damage = "it has no screenplay " + id;
                        break;
                    }
            }
        } else {
            damage = error;
        }
        if (!damage) {
            m_soundBackups.insert(key);
            return;
        }
        m_damagedBackupKeys.insert(key);
        ++m_damagedBackups;
        fault("backup \"" + path.filename().string() + "\" is damaged: " + *damage);
    }

    Options m_options;
    std::mt19937 m_random;
    fs::path m_folder;
    std::size_t m_databaseBytes = 0;
    std::vector<std::string> m_allIds;
    std::map<std::string, pv::TPlotvane_Data> m_originals;
    std::map<std::string, std::string> m_untouched; // id -> object text as generated
    std::vector<Edited> m_edited;
    std::map<std::string, std::size_t> m_editedIndex;
    std::vector<std::int64_t> m_confirmed; // per edited screenplay
    std::int64_t m_nextVersion = 1;
    double m_meanStore = 0;
    using FileKey = std::tuple<ino_t, off_t, time_t, long>;
    std::set<FileKey> m_soundBackups, m_damagedBackupKeys;

    int m_kills = 0;
    int m_insideUniform = 0, m_insideLate = 0;
    long long m_confirmedStores = 0;
    int m_databaseFailures = 0, m_screenplaysLost = 0, m_damagedBackups = 0, m_backupGaps = 0, m_writerFailures = 0;
    int m_faultCopies = 0;
    int m_copiedRound = -1;
};

bool ParseNumber(const char *text, long long lowest, long long &value)
{
    const auto number = pv::ParseInt64(text);
    if (!number || *number < lowest)
        return false;
    value = *number;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        long long value = 0;
        if (argument == "--keep") {
            options.keep = true;
        } else if (argument == "--screenplays" && i + 1 < argc && ParseNumber(argv[i + 1], 1, value)) {
            options.screenplays = static_cast<int>(value);
            ++i;
        } else if (argument == "--seed" && i + 1 < argc && ParseNumber(argv[i + 1], 0, value)) {
            options.seed = static_cast<std::uint32_t>(value);
            ++i;
        } else if (ParseNumber(argv[i], 1, value)) {
            options.kills = static_cast<int>(value);
        } else {
            std::fprintf(stderr, "Usage: %s [kills] [--screenplays N] [--seed N] [--keep]\n", argv[0]);
            return 2;
        }
    }
    pv::platform::KeepFreedMemoryForReuse(); // as the program does
    return Soak(options).Run();
}
