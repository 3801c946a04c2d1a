/* The spelling library's stand-in for the binding's tests (see SpellLibraryStub.h).
 * Its exports are declared by the real library's header, so a stub whose
 * signatures drift from the library's does not compile. */

#include "tests/common/SpellLibraryStub.h"

#include "common/SpellExports.h"

#include <string.h>

static SpellStubState state = {
    .createAnswer = 1,
    .inDictionaryAnswer = 1,
    .suggestAnswer = 1,
    .addWordAnswer = 1,
    .reportedLength = -1,
};

static void Keep(char *into, const char *text)
{
    if (!text)
        text = "";
    strncpy(into, text, kSpellStubTextSize - 1);
    into[kSpellStubTextSize - 1] = '\0';
}

SpellStubState *SpellStubControl(void)
{
    return &state;
}

int32_t _WPSpellController1Create(const char *userFolder)
{
    ++state.createCalls;
    Keep(state.folder, userFolder);
    return state.createAnswer;
}

void _WPSpellController1Release(void)
{
    ++state.releaseCalls;
}

int32_t _WPSpellController1InDictionary(const char *word)
{
    ++state.inDictionaryCalls;
    Keep(state.lastWord, word);
    return state.inDictionaryAnswer;
}

int32_t _WPSpellController1Suggest(const char *word, char *buffer, int32_t *length, int32_t maxCount)
{
    ++state.suggestCalls;
    Keep(state.lastWord, word);
    state.lastMaxCount = maxCount;
    state.lastLengthOnEntry = length ? *length : 0;
    if (!buffer || !length || *length <= 0)
        return state.suggestAnswer;

    /* Whole lines of the set text, as many as maxCount and the capacity allow. */
    const size_t capacity = (size_t)*length;
    size_t used = 0;
    int32_t lines = 0;
    for (const char *line = state.suggestions; *line && lines < maxCount; ++lines) {
        const char *end = strstr(line, "\r\n");
        const size_t size = end ? (size_t)(end - line) + 2 : strlen(line);
        if (used + size + 1 > capacity)
            break;
        memcpy(buffer + used, line, size);
        used += size;
        line += size;
    }
    buffer[used] = '\0';
    *length = state.reportedLength >= 0 ? state.reportedLength : (int32_t)used;
    return state.suggestAnswer;
}

#ifndef SPELL_STUB_WITHOUT_ADD_WORD
int32_t _WPSpellController1AddWord(const char *word, const char *second, int32_t kind)
{
    ++state.addWordCalls;
    Keep(state.lastWord, word);
    Keep(state.lastSecond, second ? second : "(null)");
    state.lastKind = kind;
    return state.addWordAnswer;
}
#endif

void _WPSpellController1IgnoreWord(const char *word)
{
    ++state.ignoreWordCalls;
    Keep(state.lastWord, word);
}
