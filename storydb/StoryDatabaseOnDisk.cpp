/*
 * Reads the story database file's identity from stat, and checks whether the file on disk still
 * holds the text this copy last read or wrote: first by identity, else by loading and comparing.
 * Also takes an advisory flock on the story folder's own directory descriptor, retrying every 20
 * ms until a patience deadline. The lock lasts until the object is destroyed, which closes the
 * descriptor.
 */
#include "storydb/StoryDatabaseOnDisk.h"

#include "platform/AtomicFile.h"
#include "platform/Quoted.h"
#include "storydb/uWPlotvane_File.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {

namespace fs = std::filesystem;

std::optional<StoryFileIdentity> StoryDatabaseIdentity(const fs::path &folder)
{
    struct stat status {};
    if (::stat(StoryDatabasePath(folder).c_str(), &status) != 0)
        return std::nullopt;
    return StoryFileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                             static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec,
                             status.st_mtim.tv_nsec, status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

bool StoryDatabaseHolds(const fs::path &folder, const std::optional<StoryFileIdentity> &known,
                        std::string_view heldText)
{
    const std::optional<StoryFileIdentity> now = StoryDatabaseIdentity(folder);
    if (!now)
        return false;
    // A matching identity proves the file unchanged without reading it. A missing known identity,
    // or a differing one (a touch, bytes copied back), falls through to a full load and a text
    // comparison.
    if (known && *now == *known)
        return true;
    const LoadedStoryDatabase loaded = LoadStoryDatabase(folder);
    return loaded && loaded.text == heldText;
}

StoryFolderLock::StoryFolderLock(const fs::path &folder, std::chrono::milliseconds patience)
{
    m_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0)
        return; // a folder that cannot be opened fails the steps that need it, with their own reasons
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // LOCK_NB keeps the wait bounded: a held lock returns EWOULDBLOCK at once, so the loop sleeps
    // and retries until giveUp, while EINTR simply retries.
    while (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // no locks here: used as it is
        if (std::chrono::steady_clock::now() >= giveUp) {
            // Patience is shown in whole seconds, so the default 20000 ms reads as "20 seconds".
            m_error = "Another copy of Plotvane has been saving into the story folder " + Quoted(folder)
                      + " for " + std::to_string(patience.count() / 1000)
                      + " seconds and has not finished. Nothing was saved; try again in a moment.";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

StoryFolderLock::~StoryFolderLock()
{
    // Closing the descriptor releases the flock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace pv
