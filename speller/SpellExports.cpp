// The six C functions a host finds by name. Each turns its texts into words,
// calls the engine wrapper under one lock (Hunspell serves one caller at a
// time) and never lets an exception out: a failure answers as an inactive
// engine would.

#include "common/SpellExports.h"

#include "platform/TextEncoding.h"
#include "speller/uPvcSpell.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define PV_SPELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace pv::spelling;

std::mutex &EngineLock()
{
    static std::mutex lock;
    return lock;
}

// A null text is the empty one.
std::string TextFrom(const char *text)
{
    return text ? std::string(text) : std::string();
}

// Bytes of a word that are not UTF-8 are read as Windows-1252.
std::string WordFrom(const char *text)
{
    return pv::platform::TextFromFileBytes(TextFrom(text));
}

template<class Result, class Call>
Result Guarded(Result failure, Call call) noexcept
{
    try {
        const std::lock_guard<std::mutex> hold(EngineLock());
        return call();
    } catch (...) {
        return failure;
    }
}

// The suggestions as lines ending in CR LF. With a capacity (the buffer's
// bytes, the closing zero included) the text ends at the last whole line that
// fits; without one, a suggestion longer than kSuggestionCap is left out.
std::string SuggestionLines(const std::vector<std::string> &suggestions, std::int32_t capacity)
{
    constexpr std::string_view kLineEnd = "\r\n";
    std::string text;
    for (const std::string &suggestion : suggestions) {
        if (capacity > 0) {
            if (text.size() + suggestion.size() + kLineEnd.size() + 1 > std::size_t(capacity))
                break;
        } else if (suggestion.size() > std::size_t(kSuggestionCap)) {
            continue;
        }
        text += suggestion;
        text += kLineEnd;
    }
    return text;
}

void WriteSuggestionText(const std::string &text, char *buffer, std::int32_t *length) noexcept
{
    if (!buffer || !length)
        return;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<std::int32_t>(text.size());
}

} // namespace

PV_SPELL_EXPORT int32_t _WPSpellController1InDictionary(const char *word)
{
    return Guarded<int32_t>(1, [&] { return EngineInDictionary(WordFrom(word)) ? 1 : 0; });
}

PV_SPELL_EXPORT int32_t _WPSpellController1Suggest(const char *word, char *buffer, int32_t *length,
                                                   int32_t maxCount)
{
    const std::int32_t capacity = length ? *length : 0;
    std::string text;
    const int32_t result = Guarded<int32_t>(1, [&] {
        std::vector<std::string> suggestions;
        const std::int32_t answer = EngineSuggest(WordFrom(word), suggestions, maxCount);
        text = SuggestionLines(suggestions, capacity);
        return answer;
    });
    WriteSuggestionText(text, buffer, length);
    return result;
}

PV_SPELL_EXPORT int32_t _WPSpellController1AddWord(const char *word, const char * /*second*/,
                                                   int32_t /*kind*/)
{
    return Guarded<int32_t>(0, [&] { return EngineAddWord(WordFrom(word)) ? 1 : 0; });
}

PV_SPELL_EXPORT void _WPSpellController1IgnoreWord(const char *word)
{
    Guarded<int>(0, [&] {
        EngineIgnoreWord(WordFrom(word));
        return 0;
    });
}

PV_SPELL_EXPORT int32_t _WPSpellController1Create(const char *userFolder)
{
    return Guarded<int32_t>(0, [&] { return CreateSpellEngine(TextFrom(userFolder)) ? 1 : 0; });
}

PV_SPELL_EXPORT void _WPSpellController1Release(void)
{
    Guarded<int>(0, [] {
        ReleaseSpellEngine();
        return 0;
    });
}
