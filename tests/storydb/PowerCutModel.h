#pragma once

#include "platform/AtomicFile.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// For tests: every folder a power cut can leave behind while a program changes
// it. The program's file steps are recorded through the atomic writer's seam
// and replayed on a picture of the folder, under three models of the disk.
namespace pv::test {

// The files of one folder: their names and bytes, and which names share a file.
struct FolderPicture
{
    std::map<std::string, int> names; // name -> file
    std::map<int, std::string> files; // file -> bytes

    // The same names on the same bytes, linked alike, however the files are numbered.
    std::string Key() const;
    // For a failure report: the names, their sizes and which share a file.
    std::string Listing() const;
};

// Follows no subfolder; a folder that cannot be read gives an empty picture.
FolderPicture TakePicture(const std::filesystem::path &folder);
// Fills an empty folder with the picture's files, shared ones as hard links.
void LayOut(const FolderPicture &picture, const std::filesystem::path &folder);

// A step as the disk sees it: a file's creation and its bytes are two steps.
struct DiskStep
{
    enum Kind { Create, Write, SyncFile, Rename, Link, Remove, SyncFolder } kind;
    std::string name;   // a file name in the folder
    std::string target; // the new name of a rename or link
    std::string bytes;  // what a write wrote
};

// Records the steps made in one folder while it lives.
class StepRecorder final : public platform::FileStepObserver
{
public:
    explicit StepRecorder(std::filesystem::path folder);
    ~StepRecorder() override;
    StepRecorder(const StepRecorder &) = delete;
    StepRecorder &operator=(const StepRecorder &) = delete;

    void Observe(const platform::FileStepRecord &record) override;
    const std::vector<DiskStep> &Steps() const { return m_steps; }

private:
    std::filesystem::path m_folder;
    std::vector<DiskStep> m_steps;
};

enum class DiskModel {
    // Every step reaches the disk whole and in order (ext4's ordered journal).
    OrderedJournal,
    // Only a flush orders anything: the name changes made since the folder was
    // last flushed land in any combination, and a file not yet flushed may keep
    // its new size with blocks of zeros or lose its tail.
    FlushOnly,
    // As the ordered journal, but a rename is cut in two: the old file under the
    // new name gone while the renamed one keeps its old name, or the file under
    // both names.
    RenameInParts,
};

// Every distinct folder that a power cut during `steps`, begun on `before`, can
// leave under `model`; `before` itself among them.
std::vector<FolderPicture> PowerCutStates(const FolderPicture &before, const std::vector<DiskStep> &steps,
                                          DiskModel model);

} // namespace pv::test
