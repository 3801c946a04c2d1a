#ifndef PLOTVANE_TESTS_SPELL_LIBRARY_STUB_H
#define PLOTVANE_TESTS_SPELL_LIBRARY_STUB_H

/* A stand-in for the spelling library: it exports the library's functions
 * (all six, or all but AddWord when built with SPELL_STUB_WITHOUT_ADD_WORD),
 * counts their calls, keeps what they were given and answers what the test
 * sets. A test reaches the state through the extra export below. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kSpellStubTextSize = 512 };

typedef struct SpellStubState
{
    /* Calls per export since the library was loaded. */
    int32_t createCalls;
    int32_t releaseCalls;
    int32_t suggestCalls;
    int32_t inDictionaryCalls;
    int32_t addWordCalls;
    int32_t ignoreWordCalls;

    /* The answers, as the exports return them (all bits). */
    int32_t createAnswer;
    int32_t inDictionaryAnswer;
    int32_t suggestAnswer;
    int32_t addWordAnswer;

    /* The text Suggest writes (whole lines up to the capacity it is given),
     * and the length it reports; a negative reportedLength reports the true one. */
    char suggestions[kSpellStubTextSize];
    int32_t reportedLength;

    /* What the last calls got. */
    char folder[kSpellStubTextSize];
    char lastWord[kSpellStubTextSize];
    char lastSecond[kSpellStubTextSize];
    int32_t lastKind;
    int32_t lastLengthOnEntry;
    int32_t lastMaxCount;
} SpellStubState;

/* The stub's state, alive until the stub is unloaded; a fresh load starts with
 * every count at zero and every answer 1. */
SpellStubState *SpellStubControl(void);

#ifdef __cplusplus
}
#endif

#endif
