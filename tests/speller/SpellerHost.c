/* A host written in C, as any program that loads the spelling library may be:
 * the library named on the command line is loaded with dlopen, its six exports
 * are found with dlsym alone, and the engine is started on the dictionaries
 * beside this program, asked about a few words and released. The library stays
 * loaded until the program ends, as the main program keeps it.
 * Exits 0 when every answer is the expected one. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int32_t (*CreateFn)(const char *);
typedef void (*ReleaseFn)(void);
typedef int32_t (*SuggestFn)(const char *, char *, int32_t *, int32_t);
typedef int32_t (*InDictionaryFn)(const char *);
typedef int32_t (*AddWordFn)(const char *, const char *, int32_t);
typedef void (*IgnoreWordFn)(const char *);

static int failures;

static void Expect(int condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "unexpected: %s\n", what);
        ++failures;
    }
}

static void *Bind(void *library, const char *name)
{
    void *function = dlsym(library, name);
    if (!function) {
        fprintf(stderr, "no export %s\n", name);
        exit(1);
    }
    return function;
}

static int RemoveEntry(const char *path, const struct stat *status, int kind, struct FTW *walk)
{
    (void)status;
    (void)kind;
    (void)walk;
    return remove(path);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <pvSpeller.so>\n", argv[0]);
        return 2;
    }
    /* The engine's settings go to a store of their own. */
    char root[] = "/tmp/plotvane-c-host-XXXXXX";
    if (!mkdtemp(root) || setenv("PLOTVANE_PLATFORM_ROOT", root, 1) != 0) {
        perror("temporary folder");
        return 1;
    }

    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    CreateFn create = (CreateFn)Bind(library, "_WPSpellController1Create");
    ReleaseFn release = (ReleaseFn)Bind(library, "_WPSpellController1Release");
    SuggestFn suggest = (SuggestFn)Bind(library, "_WPSpellController1Suggest");
    InDictionaryFn inDictionary = (InDictionaryFn)Bind(library, "_WPSpellController1InDictionary");
    AddWordFn addWord = (AddWordFn)Bind(library, "_WPSpellController1AddWord");
    IgnoreWordFn ignoreWord = (IgnoreWordFn)Bind(library, "_WPSpellController1IgnoreWord");

    Expect(inDictionary("teh") == 1, "a word is misspelt before the start");
    Expect(create(root) == 1, "the engine did not start");
    Expect(inDictionary("paris") == 1, "paris is misspelt");
    Expect(inDictionary("teh") == 0, "teh is accepted");

    char buffer[64];
    int32_t length = sizeof buffer;
    Expect(suggest("teh", buffer, &length, 1) == 0 && strcmp(buffer, "the\r\n") == 0 && length == 5,
           "the suggestion for teh is not one line \"the\"");
    Expect(addWord("Zorblax", NULL, 0) == 1 && inDictionary("zorblax") == 1, "an added word is misspelt");
    ignoreWord("Quindle");
    Expect(inDictionary("QUINDLE") == 1, "an ignored word is misspelt");

    release();
    Expect(inDictionary("teh") == 1, "a word is misspelt after the release");

    nftw(root, RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    return failures == 0 ? 0 : 1;
}
