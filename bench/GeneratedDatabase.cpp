#include "GeneratedDatabase.h"

#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace pv::bench {
namespace {

namespace fs = std::filesystem;

// About 1 KB of prose in three paragraphs, with the characters that need escaping.
std::string Entry(std::mt19937 &random)
{
    static const char *words[] = {"the", "writer", "opens", "a", "door", "&", "<beat>", "\"quote\"",
                                  "caf\xC3\xA9", "storm", "harbour", "letter", "night", "runs",
                                  "\xE6\x97\xA5", "silence", "she", "he", "they", "answers"};
    std::string text;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        if (paragraph > 0)
            text += "\r\n\r\n";
        for (int word = 0; word < 55; ++word)
            text += std::string(words[random() % std::size(words)]) + " ";
        text += "end.";
    }
    return text;
}

// At most `limit` bytes of the text, ending on a character boundary: a cut
// inside a UTF-8 sequence would leave the whole database reading as
// Windows-1252, a conversion no database the program writes ever needs.
std::string Prefix(const std::string &text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

pv::TPlotvane_Data Screenplay(std::mt19937 &random, int number)
{
    pv::TPlotvane_Data record;
    record.sName = "Screenplay " + std::to_string(number);
    record.sGenre = "Drama";
    record.sStartDate = "03/15/2010";
    for (std::string *text : {&record.sMainCharacter, &record.sAccomplish, &record.sStopHim,
                              &record.sFails, &record.sOrphan, &record.sWanderer, &record.sWarrior,
                              &record.sMartyr, &record.sFormula, &record.sCentralQuestion,
                              &record.sBigYes, &record.sNo, &record.sBigNo, &record.sFinalYes})
        *text = Entry(random);
    for (auto &text : record.aActI)
        text = Entry(random);
    for (auto &text : record.aActIIY)
        text = Entry(random);
    for (auto &text : record.aActIIN)
        text = Entry(random);
    return record;
}

Database Generate(const fs::path &folder, int screenplays, int ideas, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string text = pv::NewStoryDatabase();
    std::string objects;
    for (int i = 0; i < screenplays; ++i) {
        pv::TPlotvane_Data record = Screenplay(random, i);
        record.sID = std::to_string(112 + i);
        objects += pv::BuildScreenplayObject(record);
    }
    for (int i = 0; i < ideas; ++i) {
        pv::TPlotvane_Idea idea;
        idea.sID = std::to_string(112 + screenplays + i);
        idea.sType = "Dialogue";
        idea.sNotes = Prefix(Entry(random), 300);
        idea.sDate = "07/04/2026";
        objects += pv::BuildIdeaObject(idea);
    }
    text.insert(text.rfind("</database>"), objects);

    Database database;
    database.folder = folder;
    fs::create_directories(database.folder);
    const pv::StoryDbResult saved = pv::SaveStoryDatabase(database.folder, text);
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error.c_str());
        std::exit(1);
    }
    database.text = saved.savedText;
    database.disk = pv::RelayoutStoryDatabase(database.text);
    // A database that is not UTF-8 would have every road measure a conversion
    // from Windows-1252 that the program's own databases never go through.
    const auto onDisk = pv::platform::ReadFileBytes(pv::StoryDatabasePath(database.folder));
    if (!onDisk || *onDisk != database.disk || !pv::platform::IsValidUtf8(*onDisk)) {
        std::fprintf(stderr, "The generated database in %s is not the UTF-8 text it should be.\n",
                     database.folder.c_str());
        std::exit(1);
    }
    return database;
}

} // namespace

Database GenerateDatabase(const fs::path &folder, int scale)
{
    return Generate(folder, 200 * scale, 500 * scale, 20261214u + static_cast<std::uint32_t>(scale));
}

Database GenerateDatabaseOfScreenplays(const fs::path &folder, int screenplays)
{
    // Scale 1's seed and mix of ideas: 200 screenplays give scale 1's database,
    // fewer give its first screenplays with ideas in the same proportion.
    return Generate(folder, screenplays, screenplays * 5 / 2, 20261215u);
}

} // namespace pv::bench
