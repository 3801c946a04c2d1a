#pragma once

#include "platform/AtomicFile.h"

#include <filesystem>

// For tests: makes the write of one chosen file fail, wherever it falls in a
// run of writes, as a full disk would at that moment. Writes of other files go
// through. While it lives it observes the process's file steps.
namespace pv::test {

class FailingWriteOf final : public platform::FileStepObserver
{
public:
    explicit FailingWriteOf(std::filesystem::path file) : m_saving(platform::SavingPathFor(file))
    {
        platform::SetFileStepObserverForTesting(this);
    }
    ~FailingWriteOf() override { platform::SetFileStepObserverForTesting(nullptr); }
    FailingWriteOf(const FailingWriteOf &) = delete;
    FailingWriteOf &operator=(const FailingWriteOf &) = delete;

    void Observe(const platform::FileStepRecord &record) override
    {
        // The failure is taken after the temporary file is written, in the same write.
        if (record.step == platform::FileStep::WriteTemp && record.path == m_saving) {
            platform::FailNextWrites(1);
            ++failed;
        }
    }

    int failed = 0;

private:
    std::filesystem::path m_saving;
};

} // namespace pv::test
