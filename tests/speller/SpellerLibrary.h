#pragma once

#include "common/SpellExports.h"
#include "common/uPvcDir.h"
#include "common/upvcReg.h"
#include "tests/support/TempPlatformRoot.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

// The built spelling library as a host sees it: loaded with dlopen, its six
// exports found by name. Its program folder is the test program's folder.
namespace pv::test {

using SpellerExports = spelling::SpellEntryPoints;

// The library loaded once per test program and never unloaded, as the main
// program keeps it; every test releases the engine at its end.
struct LoadedSpeller
{
    SpellerExports exports;
    std::string problem; // why it could not be used; "" when it can

    static const LoadedSpeller &Get()
    {
        static const LoadedSpeller loaded = Load();
        return loaded;
    }

private:
    template<class Function>
    static void Bind(void *library, const char *name, Function &function, std::string &problem)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        if (!function)
            problem += std::string(" no export ") + name + ";";
    }

    static LoadedSpeller Load()
    {
        LoadedSpeller loaded;
        void *library = dlopen(PV_SPELLER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loaded.problem = dlerror();
            return loaded;
        }
        SpellerExports &e = loaded.exports;
        Bind(library, spelling::kCreateExport, e.create, loaded.problem);
        Bind(library, spelling::kReleaseExport, e.release, loaded.problem);
        Bind(library, spelling::kSuggestExport, e.suggest, loaded.problem);
        Bind(library, spelling::kInDictionaryExport, e.inDictionary, loaded.problem);
        Bind(library, spelling::kAddWordExport, e.addWord, loaded.problem);
        Bind(library, spelling::kIgnoreWordExport, e.ignoreWord, loaded.problem);
        return loaded;
    }
};

// What Suggest gave back: its answer, the text up to the zero byte, the length
// it stored, and whether the byte after the buffer's capacity kept its canary.
struct SuggestAnswer
{
    std::int32_t answer = -1;
    std::string text;
    std::int32_t length = -1;
    bool canaryKept = true;
};

// A fresh settings store and a story folder for each test; the library's
// engine is released after each.
class SpellerTest : public TempPlatformRoot
{
protected:
    static constexpr char kCanary = '\x5A';

    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        const LoadedSpeller &loaded = LoadedSpeller::Get();
        ASSERT_EQ(loaded.problem, "") << PV_SPELLER_LIBRARY;
        speller = &loaded.exports;
        std::filesystem::create_directories(StoryFolder());
    }

    void TearDown() override
    {
        if (speller)
            speller->release();
        TempPlatformRoot::TearDown();
    }

    std::filesystem::path StoryFolder() const { return Root() / "story"; }
    std::filesystem::path UserDictionaryFile() const { return StoryFolder() / spelling::kUserDictionaryFile; }
    static std::string ProgramFolder() { return GetProgramFolder(); }
    static std::string FixtureDictionary(const std::string &fileName)
    {
        return ProgramFolder() + spelling::kDictionaryFolder + fileName;
    }

    // What the spelling settings do when the writer picks a dictionary.
    static void SetMainDictionary(const std::string &path)
    {
        ASSERT_TRUE(WriteUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue, path));
    }

    std::int32_t CreateForStoryFolder() const { return speller->create(StoryFolder().c_str()); }
    bool Accepts(const char *word) const { return speller->inDictionary(word) == 1; }

    // Suggest with a buffer of `bufferSize` bytes and *length = `lengthIn` on entry.
    SuggestAnswer Suggest(const char *word, std::int32_t maxCount, std::int32_t lengthIn,
                          std::size_t bufferSize = 4096) const
    {
        std::string buffer(bufferSize + 1, kCanary);
        SuggestAnswer result;
        result.length = lengthIn;
        result.answer = speller->suggest(word, buffer.data(), &result.length, maxCount);
        result.text = std::string(buffer.c_str(), strnlen(buffer.c_str(), bufferSize));
        result.canaryKept = buffer[bufferSize] == kCanary;
        return result;
    }

    const SpellerExports *speller = nullptr;
};

} // namespace pv::test
