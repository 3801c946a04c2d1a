#pragma once

// What the main program does to the user's story folder once, at start, before
// the story database is opened: the samples put in at the first run, and the
// screenplay files of older versions renamed to today's extension. Each step
// runs until a setting records it as done, and never writes over a file that
// is there already.
namespace pv {

// The first run: the story folder made, the samples the program once shipped
// removed from it and from the program folder's samples, and the program
// folder's samples copied in.
void RunFirstRunSteps();

// Renames old ".xml" screenplay files of the story folder (never the story
// database) to ".plotvane". False when it was done before.
bool RenameLegacyXmlFiles();

} // namespace pv
