/*
 * Models what a folder may hold after a power cut in the middle of a recorded run of file
 * operations. StepRecorder observes the platform's file steps and keeps those inside one folder as
 * DiskSteps. TakePicture snapshots a folder as names mapped to file numbers and contents, and
 * LayOut writes such a picture back, hard-linking names that share a file. PowerCutStates replays
 * the steps from a starting picture under one of three disk models and returns every distinct
 * resulting picture, deduplicated by FolderPicture::Key. Replay is the shared engine and gives
 * created files numbers above any already in use.
 */
#include "tests/storydb/PowerCutModel.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

// The block size at which TornWrites cuts or zeroes an unflushed write.
constexpr std::size_t kBlock = 4096;
// More name changes than this between two flushes of the folder would make the
// combinations explode; the programs tested here flush after every one or two.
constexpr std::size_t kMostPendingNameChanges = 6;

fs::path Normal(const fs::path &path)
{
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();
    return normal;
}

bool ChangesNames(DiskStep::Kind kind)
{
    return kind == DiskStep::Create || kind == DiskStep::Rename || kind == DiskStep::Link
           || kind == DiskStep::Remove;
}

// The folder as it changes step by step.
class Replay
{
public:
    explicit Replay(FolderPicture picture) : m_picture(std::move(picture))
    {
        // Starts numbering above the highest file already in the picture, so a created file never
        // takes an existing number.
        for (const auto &[file, bytes] : m_picture.files)
            m_nextFile = std::max(m_nextFile, file + 1);
    }

    // The file a name stands for now, or -1.
    int FileOf(const std::string &name) const
    {
        const auto found = m_picture.names.find(name);
        return found == m_picture.names.end() ? -1 : found->second;
    }

    // A step whose name is not there (its creation never reached the disk) changes nothing.
    void Apply(const DiskStep &step, const std::string &bytes)
    {
        auto &names = m_picture.names;
        switch (step.kind) {
        case DiskStep::Create:
            // operator[] makes an empty file under the new number.
            m_picture.files[m_nextFile];
            // Creating over an existing name points the name at the new empty file; the old file
            // stays in files until Picture drops it.
            names[step.name] = m_nextFile++;
            break;
        case DiskStep::Write:
            if (const int file = FileOf(step.name); file >= 0)
                m_picture.files[file] = bytes;
            break;
        case DiskStep::Rename:
            if (const int file = FileOf(step.name); file >= 0) {
                names.erase(step.name);
                // A rename onto an existing name replaces what that name pointed to.
                names[step.target] = file;
            }
            break;
        case DiskStep::Link:
            if (const int file = FileOf(step.name); file >= 0)
                names[step.target] = file;
            break;
        case DiskStep::Remove:
            // Removing a name that is not there changes nothing either.
            names.erase(step.name);
            break;
        case DiskStep::SyncFile:
        case DiskStep::SyncFolder:
            break;
        }
    }

    // The picture without the files no name stands for any more.
    FolderPicture Picture() const
    {
        // Only files that some name still points to are kept, so Keys compare only what a listing
        // of the folder would show.
        FolderPicture picture;
        picture.names = m_picture.names;
        for (const auto &[name, file] : m_picture.names)
            picture.files[file] = m_picture.files.at(file);
        return picture;
    }

private:
    FolderPicture m_picture;
    int m_nextFile = 0;
};

// What may be on disk of a write that was not flushed: nothing, all of it, its
// tail cut off at any block (or within one), or its full size with blocks never
// written (zeros): any one of them, or all from one on.
std::vector<std::string> TornWrites(const std::string &bytes)
{
    // Always includes nothing, the full bytes, and a cut just past the middle: for 10 bytes, that
    // cut is the first 6. An empty write yields only the empty string.
    std::set<std::string> torn{std::string(), bytes, bytes.substr(0, bytes.size() / 2 + 1)};
    const auto zeroed = [&](std::size_t from, std::size_t to) {
        std::string zeros = bytes;
        // The end is clamped to the size, so the last, partial block is zeroed only up to the real
        // end.
        std::fill(zeros.begin() + static_cast<std::ptrdiff_t>(from),
                  zeros.begin() + static_cast<std::ptrdiff_t>(std::min(zeros.size(), to)), '\0');
        return zeros;
    };
    // For each block: the bytes up to the block's start, that block alone zeroed, and everything
    // from it to the end zeroed. For 10000 bytes, blocks start at 0, 4096 and 8192.
    for (std::size_t from = 0; from < bytes.size(); from += kBlock) {
        torn.insert(bytes.substr(0, from));
        torn.insert(zeroed(from, from + kBlock));
        torn.insert(zeroed(from, bytes.size()));
    }
    return {torn.begin(), torn.end()};
}

class StateSet
{
public:
    void Add(FolderPicture picture)
    {
        // Keeps the first picture seen for each Key, in the order they arrive.
        if (m_keys.insert(picture.Key()).second)
            m_states.push_back(std::move(picture));
    }
    std::vector<FolderPicture> Take() { return std::move(m_states); }

private:
    std::set<std::string> m_keys;
    std::vector<FolderPicture> m_states;
};

FolderPicture Prefix(const FolderPicture &before, const std::vector<DiskStep> &steps, std::size_t count)
{
    Replay replay(before);
    for (std::size_t i = 0; i < count; ++i)
        replay.Apply(steps[i], steps[i].bytes);
    return replay.Picture();
}

void OrderedStates(const FolderPicture &before, const std::vector<DiskStep> &steps, StateSet &states)
{
    // Under an ordered journal, a crash leaves exactly one prefix of the steps, so there are
    // steps.size()+1 states before deduplication.
    for (std::size_t count = 0; count <= steps.size(); ++count)
        states.Add(Prefix(before, steps, count));
}

void RenamesInParts(const FolderPicture &before, const std::vector<DiskStep> &steps, StateSet &states)
{
    // Adds, for each rename, the two half-finished forms on top of the ordered prefixes.
    OrderedStates(before, steps, states);
    for (std::size_t at = 0; at < steps.size(); ++at) {
        if (steps[at].kind != DiskStep::Rename)
            continue;
        const DiskStep &rename = steps[at];
        // The old file under the new name is gone; the renamed one has not moved yet.
        DiskStep removeTarget{DiskStep::Remove, rename.target, {}, {}};
        // The renamed file has its new name and still its old one.
        DiskStep linkTarget{DiskStep::Link, rename.name, rename.target, {}};
        for (const DiskStep &part : {removeTarget, linkTarget}) {
            // Both forms start from the state just before the rename, with none of the later steps
            // applied.
            Replay replay(Prefix(before, steps, at));
            replay.Apply(part, {});
            states.Add(replay.Picture());
        }
    }
}

// Under flushes alone: at each moment, the steps a flush has made durable,
// with every combination of the name changes since the folder's last flush and
// every torn form of the writes not flushed since.
void FlushOnlyStates(const FolderPicture &before, const std::vector<DiskStep> &steps, StateSet &states)
{
    // The file each write and each flush of a file is about.
    std::vector<int> fileOf(steps.size(), -1);
    {
        // A full replay maps each write and file flush to a file number rather than a name, so a
        // flush under a file's new name still covers a write made under its old one.
        Replay replay(before);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            replay.Apply(steps[i], steps[i].bytes);
            if (steps[i].kind == DiskStep::Write || steps[i].kind == DiskStep::SyncFile)
                fileOf[i] = replay.FileOf(steps[i].name);
        }
    }
    // Each possible crash point, from before the first step to after the last.
    for (std::size_t crash = 0; crash <= steps.size(); ++crash) {
        std::vector<std::size_t> pendingNames, pendingWrites;
        for (std::size_t i = 0; i < crash; ++i) {
            // A flush counts only if it comes after step i and before the crash point.
            const auto flushedLater = [&](auto isFlush) {
                for (std::size_t j = i + 1; j < crash; ++j)
                    if (isFlush(steps[j], j))
                        return true;
                return false;
            };
            if (ChangesNames(steps[i].kind)
                && !flushedLater([](const DiskStep &s, std::size_t) { return s.kind == DiskStep::SyncFolder; }))
                pendingNames.push_back(i);
            if (steps[i].kind == DiskStep::Write && !flushedLater([&](const DiskStep &s, std::size_t j) {
                    return s.kind == DiskStep::SyncFile && fileOf[j] == fileOf[i];
                }))
                pendingWrites.push_back(i);
        }
        // The name changes are tried in all 2^n combinations, so the limit of 6 means at most 64
        // replays per choice of torn forms.
        if (pendingNames.size() > kMostPendingNameChanges)
            throw std::logic_error("too many name changes between two flushes of the folder");

        std::vector<std::vector<std::string>> tornForms;
        for (const std::size_t write : pendingWrites)
            tornForms.push_back(TornWrites(steps[write].bytes));
        // Holds one index into tornForms for each pending write; it starts with every write at its
        // first torn form.
        std::vector<std::size_t> choice(pendingWrites.size(), 0);
        for (;;) {
            // Bit k of landed says whether the k-th pending name change reached the disk; with two
            // pending changes, landed runs from 0 to 3.
            for (std::size_t landed = 0; landed < (std::size_t{1} << pendingNames.size()); ++landed) {
                Replay replay(before);
                for (std::size_t i = 0; i < crash; ++i) {
                    const auto pendingName = std::find(pendingNames.begin(), pendingNames.end(), i);
                    // A name change that did not land is simply skipped, and later steps on its
                    // missing name change nothing, as Replay applies them.
                    if (pendingName != pendingNames.end()
                        && !(landed & (std::size_t{1} << (pendingName - pendingNames.begin()))))
                        continue;
                    const auto pendingWrite = std::find(pendingWrites.begin(), pendingWrites.end(), i);
                    // Durable writes get their full bytes, and pending writes get the torn form
                    // the odometer has chosen.
                    replay.Apply(steps[i], pendingWrite == pendingWrites.end()
                                               ? steps[i].bytes
                                               : tornForms[static_cast<std::size_t>(pendingWrite - pendingWrites.begin())]
                                                          [choice[static_cast<std::size_t>(pendingWrite - pendingWrites.begin())]]);
                }
                states.Add(replay.Picture());
            }
            // The next combination of torn forms, like an odometer.
            std::size_t digit = 0;
            // Increments the first digit and carries each wrap to the next. With torn counts 3 and
            // 2 this gives 6 combinations; with no pending writes it stops after one pass.
            while (digit < choice.size() && ++choice[digit] == tornForms[digit].size())
                choice[digit++] = 0;
            if (digit == choice.size())
                break;
        }
    }
}

} // namespace

std::string FolderPicture::Key() const
{
    // Groups the names by the file they point to, so names sharing one file form a single group.
    std::map<int, std::vector<std::string>> namesOf;
    for (const auto &[name, file] : names)
        namesOf[file].push_back(name);
    std::vector<std::string> groups;
    for (const auto &[file, fileNames] : namesOf) {
        std::string group;
        for (const std::string &name : fileNames)
            group += name + '/';
        // A group is its names, each ending in '/', then a newline and the contents; sorting the
        // groups makes the key independent of file numbers.
        groups.push_back(group + '\n' + files.at(file));
    }
    std::sort(groups.begin(), groups.end());
    std::string key;
    for (const std::string &group : groups)
        key += std::to_string(group.size()) + ':' + group;
    return key;
}

std::string FolderPicture::Listing() const
{
    std::string listing;
    // Writes one line per name, giving its file number and that file's size.
    for (const auto &[name, file] : names)
        listing += "  " + name + " (file " + std::to_string(file) + ", " + std::to_string(files.at(file).size())
                   + " bytes)\n";
    return listing;
}

FolderPicture TakePicture(const fs::path &folder)
{
    FolderPicture picture;
    std::map<ino_t, int> fileOfInode;
    std::error_code error;
    // With an error code, a folder that cannot be opened yields no entries and so an empty
    // picture.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        struct stat status{};
        // lstat skips symbolic links and anything else that is not a regular file, rather than
        // following it.
        if (lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        // Names with the same inode get the same file number, numbered in the order the iterator
        // yields them, and a file's contents are read only once.
        const auto [known, isNew] = fileOfInode.emplace(status.st_ino, static_cast<int>(fileOfInode.size()));
        picture.names[entry.path().filename().string()] = known->second;
        if (isNew) {
            std::ifstream in(entry.path(), std::ios::binary);
            picture.files[known->second] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return picture;
}

void LayOut(const FolderPicture &picture, const fs::path &folder)
{
    std::map<int, fs::path> written;
    // The first name of each file writes its contents, and later names become hard links to that
    // path. std::filesystem throws if a path already exists.
    for (const auto &[name, file] : picture.names) {
        const fs::path path = folder / name;
        if (const auto first = written.find(file); first != written.end()) {
            fs::create_hard_link(first->second, path);
            continue;
        }
        std::ofstream out(path, std::ios::binary);
        const std::string &bytes = picture.files.at(file);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written[file] = path;
    }
}

StepRecorder::StepRecorder(fs::path folder) : m_folder(Normal(folder))
{
    // Registers this recorder as the platform's file step observer; the destructor unregisters it,
    // so steps are recorded only while the recorder lives.
    platform::SetFileStepObserverForTesting(this);
}

StepRecorder::~StepRecorder()
{
    platform::SetFileStepObserverForTesting(nullptr);
}

void StepRecorder::Observe(const platform::FileStepRecord &record)
{
    using platform::FileStep;
    const fs::path path = Normal(record.path);
    // Folder flushes count only for this folder, and other steps only for paths directly inside
    // it.
    if (record.step == FileStep::SyncFolder) {
        if (path == m_folder)
            m_steps.push_back({DiskStep::SyncFolder, {}, {}, {}});
        return;
    }
    if (path.parent_path() != m_folder)
        return;
    const std::string name = path.filename().string();
    const std::string target = record.target.empty() ? std::string() : Normal(record.target).filename().string();
    switch (record.step) {
    case FileStep::WriteTemp:
        // A temp write first creates its name, so it is recorded as a Create followed by a Write
        // of its bytes.
        m_steps.push_back({DiskStep::Create, name, {}, {}});
        m_steps.push_back({DiskStep::Write, name, {}, std::string(record.bytes)});
        break;
    case FileStep::SyncFile: m_steps.push_back({DiskStep::SyncFile, name, {}, {}}); break;
    case FileStep::Rename: m_steps.push_back({DiskStep::Rename, name, target, {}}); break;
    case FileStep::Link: m_steps.push_back({DiskStep::Link, name, target, {}}); break;
    case FileStep::Remove: m_steps.push_back({DiskStep::Remove, name, {}, {}}); break;
    case FileStep::SyncFolder:
    // A whole-filesystem flush has no DiskStep and is not recorded.
    case FileStep::SyncFileSystem: break;
    }
}

std::vector<FolderPicture> PowerCutStates(const FolderPicture &before, const std::vector<DiskStep> &steps,
                                          DiskModel model)
{
    // Runs the chosen model and returns its distinct pictures in the order they were first
    // produced.
    StateSet states;
    switch (model) {
    case DiskModel::OrderedJournal: OrderedStates(before, steps, states); break;
    case DiskModel::FlushOnly: FlushOnlyStates(before, steps, states); break;
    case DiskModel::RenameInParts: RenamesInParts(before, steps, states); break;
    }
    return states.Take();
}

} // namespace pv::test
