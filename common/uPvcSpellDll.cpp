#include "common/uPvcSpellDll.h"

#include "common/SpellExports.h"
#include "common/uPvcDir.h"
#include "platform/DynamicLibrary.h"
#include "platform/ProgramNames.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace pv {
namespace {

using spelling::SpellEntryPoints;

struct SpellBinding
{
    platform::DynamicLibrary library;
    std::optional<SpellEntryPoints> entryPoints; // all six found; set exactly while the library is bound
    std::string bindFailure;
    std::optional<std::string> pathOverride;
};

SpellBinding &Binding()
{
    static SpellBinding binding;
    return binding;
}

std::string SpellLibraryPath()
{
    if (const std::optional<std::string> &path = Binding().pathOverride)
        return *path;
    return GetProgramFolder() + platform::kSpellLibraryFileName;
}

// The library answers in the low byte of its 32-bit result; the bytes above
// it carry nothing. Any non-zero low byte counts as yes.
int Answer(std::int32_t result)
{
    return (static_cast<std::uint32_t>(result) & 0xFFu) != 0 ? 1 : 0;
}

// The six exports, or nullopt with `failure` naming the first one missing.
std::optional<SpellEntryPoints> FindEntryPoints(platform::DynamicLibrary &library,
                                                std::string &failure)
{
    SpellEntryPoints found;
    const auto find = [&](auto &entryPoint, const char *name) {
        using FunctionPointer = std::remove_reference_t<decltype(entryPoint)>;
        entryPoint = library.Function<FunctionPointer>(name);
        if (!entryPoint)
            failure = library.Error();
        return entryPoint != nullptr;
    };
    if (find(found.create, spelling::kCreateExport) &&
        find(found.release, spelling::kReleaseExport) &&
        find(found.suggest, spelling::kSuggestExport) &&
        find(found.inDictionary, spelling::kInDictionaryExport) &&
        find(found.addWord, spelling::kAddWordExport) &&
        find(found.ignoreWord, spelling::kIgnoreWordExport))
        return found;
    return std::nullopt;
}

const SpellEntryPoints *BoundEntryPoints()
{
    const std::optional<SpellEntryPoints> &entryPoints = Binding().entryPoints;
    return entryPoints ? &*entryPoints : nullptr;
}

// The suggestions text: one suggestion per line, each ended by CR LF (a bare
// LF or a last line without an ending is taken as well); empty lines are skipped.
std::vector<std::string> SuggestionLines(std::string_view text, int maxCount)
{
    std::vector<std::string> words;
    while (!text.empty() && static_cast<int>(words.size()) < maxCount) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            words.emplace_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return words;
}

} // namespace

int BindSpellLibrary(std::string_view userFolder)
{
    UnbindSpellLibrary();
    SpellBinding &binding = Binding();
    binding.bindFailure.clear();

    platform::DynamicLibrary library = platform::DynamicLibrary::Open(SpellLibraryPath());
    if (!library.IsOpen()) {
        binding.bindFailure = library.Error();
        return 0;
    }
    std::optional<SpellEntryPoints> entryPoints = FindEntryPoints(library, binding.bindFailure);
    if (!entryPoints)
        return 0; // the library is unloaded as it goes out of scope

    binding.library = std::move(library);
    binding.entryPoints = entryPoints;
    const std::string folder(userFolder);
    return Answer(entryPoints->create(folder.c_str()));
}

void UnbindSpellLibrary()
{
    SpellBinding &binding = Binding();
    const std::optional<SpellEntryPoints> entryPoints = std::exchange(binding.entryPoints, {});
    if (entryPoints)
        entryPoints->release();
    binding.library.Close();
}

bool SpellLibraryBound()
{
    return BoundEntryPoints() != nullptr;
}

std::string SpellLibraryBindFailure()
{
    return Binding().bindFailure;
}

int SpellLibraryInDictionary(std::string_view word)
{
    const SpellEntryPoints *entryPoints = BoundEntryPoints();
    if (!entryPoints)
        return 1;
    const std::string text(word);
    return Answer(entryPoints->inDictionary(text.c_str()));
}

SpellSuggestions SpellLibrarySuggest(std::string_view word, int maxCount)
{
    const SpellEntryPoints *entryPoints = BoundEntryPoints();
    if (!entryPoints)
        return {};
    const int count = std::clamp(maxCount, 0, kMaxSuggestions);
    // Room for `count` suggestions of the usual length; the library is told
    // the capacity and stops at the last whole line that fits.
    std::vector<char> buffer(static_cast<std::size_t>(count) * (spelling::kSuggestionCap + 2) + 1,
                             '\0');
    const auto capacity = static_cast<std::int32_t>(buffer.size());
    std::int32_t length = capacity;
    const std::string text(word);
    const std::int32_t result = entryPoints->suggest(text.c_str(), buffer.data(), &length, count);

    // The text ends at its zero byte; the length that comes back is not
    // needed, so a wrong one cannot lead the reading past the buffer.
    buffer.back() = '\0';
    const std::string_view suggestions(buffer.data());
    return {Answer(result) == 1, SuggestionLines(suggestions, count)};
}

int SpellLibraryAddWord(std::string_view word)
{
    const SpellEntryPoints *entryPoints = BoundEntryPoints();
    if (!entryPoints)
        return 0;
    const std::string text(word);
    // The second text and the kind are read and dropped by the library.
    return Answer(entryPoints->addWord(text.c_str(), "", 0));
}

void SpellLibraryIgnoreWord(std::string_view word)
{
    if (const SpellEntryPoints *entryPoints = BoundEntryPoints()) {
        const std::string text(word);
        entryPoints->ignoreWord(text.c_str());
    }
}

void SetSpellLibraryPathForTesting(std::optional<std::string> fullPath)
{
    Binding().pathOverride = std::move(fullPath);
}

} // namespace pv
