#include "GeneratedDatabase.h"

#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"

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

} // namespace

Database GenerateDatabase(const fs::path &folder, int scale)
{
    std::mt19937 random(20261214 + scale);
    std::string text = pv::NewStoryDatabase();
    std::string objects;
    for (int i = 0; i < 200 * scale; ++i) {
        pv::TPlotvane_Data record = Screenplay(random, i);
        record.sID = std::to_string(112 + i);
        objects += pv::BuildScreenplayObject(record);
    }
    for (int i = 0; i < 500 * scale; ++i) {
        pv::TPlotvane_Idea idea;
        idea.sID = std::to_string(112 + 200 * scale + i);
        idea.sType = "Dialogue";
        idea.sNotes = Entry(random).substr(0, 300);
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
    return database;
}


} // namespace pv::bench
