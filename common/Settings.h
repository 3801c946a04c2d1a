#pragma once

#include "common/SpellExports.h"

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every setting of the program in one place: its name in the settings key, its
// type, its default and, for numbers, the range it may take. A stored value
// that is missing, not of its type or out of its range reads as the default,
// so a hand edit or another version's value never reaches the program as is.
namespace pv::settings {

// A whole number.
struct Number
{
    std::string_view name;
    int fallback;
    int lowest;
    int highest;
};

// "1" or "0"; any other text is the default.
struct Flag
{
    std::string_view name;
    bool fallback;
};

// A text; an empty one is the default. It lives in the program's settings key
// unless it names a key of its own.
struct Text
{
    std::string_view name;
    std::string_view fallback;
    std::string_view key = {};
};

// Whole numbers, each followed by ",": "230,185,165,". A field that is missing
// or not a whole number takes the default of its place.
struct NumberList
{
    std::string_view name;
    std::span<const int> fallbacks;
};

inline constexpr Text kVersion{"version", ""};
inline constexpr Text kUserSetup{"user_setup", ""};
inline constexpr Flag kRenamed{"renamed", false};
inline constexpr Flag kUseSkins{"use_skins", true};
inline constexpr Text kVisualStyle{"visual_style", "Light"};
inline constexpr Flag kNativeDarkTheme{"native_win_dark_theme", false};
inline constexpr Flag kAutosave{"autosave", true};
inline constexpr Number kAutosaveTimeout{"autosave_timeout", 600000, 1000, 86400000};
// How far the navigation bar's separator pictures reach up into the track.
inline constexpr Number kTopShift{"top_shift", 10, -50, 100};
inline constexpr Number kDescriptionZoom{"description_zoom", 200, 25, 500};
inline constexpr Number kExampleZoom{"example_zoom", 200, 25, 500};
inline constexpr Text kStoryFolder{"my_plotvanne_folder", ""};
// The main dictionary's name ("ENGLISH"); empty until the writer picks one.
inline constexpr Text kSpellerLang{"speller_lang", ""};
inline constexpr Flag kInplaceSpelling{"inplace_spelling", true};
// The spelling engine's main dictionary ("DCT0"), the full path of its file,
// under the engine's own key; the engine writes its default on first use.
inline constexpr Text kEngineMainDictionary{spelling::kMainDictionaryValue, "",
                                            spelling::kEngineFilesKey};
// The on-line lookup's address, "<WORD>" where the word goes; empty for the
// built-in ones. Only read: no window of the program writes it.
inline constexpr Text kUrlSearch{"url_search", ""};
// The toolbar: its tools as ids separated by "," (-1 a separator, -3 a space),
// captions under the pictures, their size in points, and the picture set (1
// "Toolbar/", any other "Toolbar_classic/").
inline constexpr Text kToolbar{"toolbar", "106,107,104,-3,100,108,-3,102"};
inline constexpr Flag kToolbarShowText{"toolbar_show_text", true};
inline constexpr Flag kToolbarSmallIcons{"toolbar_small_icons", false};
inline constexpr Number kToolbarFontSize{"toolbar_font_size", 8, 1, 72};
inline constexpr Number kToolbarStyle{"toolbar_style", 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
// The entries' font in its text form ("\"Tahoma\", 10, [], [clWindowText]");
// empty until the first font is stored.
inline constexpr Text kFont{"font", ""};
// Read from the machine's settings only: "1" offers Check All Spelling in the entries' menu.
inline constexpr Flag kAllSpelling{"all_spelling", false};
// The filter last used in the export and in Save As, counted from 1 among
// their dialogs' filters.
inline constexpr Number kLastExport{"last_export", 1, 1, 3};
inline constexpr Number kLastSaveas{"last_saveas", 1, 1, 5};
// Read from the machine's settings only, written by the installer: where the
// update check asks for the newest build (with Shift held: its test variant)
// and the download page it offers, empty for the built-in addresses; the
// installed build number.
inline constexpr Text kUpdateUrl{"update_url", ""};
inline constexpr Text kUpdateUrlDbg{"update_url_dbg", ""};
inline constexpr Text kDownloadUrl{"download_url", ""};
inline constexpr Number kBuild{"build", 0, 0, std::numeric_limits<int>::max()};

inline constexpr int kPosFallbacks[] = {0, 0, 600, 800};         // top, left, height, width
inline constexpr int kPanelsFallbacks[] = {230, 185, 165};       // list, guidance, description
inline constexpr int kColumnsFallbacks[] = {100, 60};            // name, genre
inline constexpr int kIdeaColumnsFallbacks[] = {150, 100, 100};  // idea, kind, date
inline constexpr int kGuidePosFallbacks[] = {0, 0, 600, 800};    // top, left, height, width
inline constexpr NumberList kPos{"pos", kPosFallbacks};
inline constexpr NumberList kPanels{"panels", kPanelsFallbacks};
inline constexpr NumberList kColumns{"columns", kColumnsFallbacks};
inline constexpr NumberList kIdeaColumns{"idea_columns", kIdeaColumnsFallbacks};
inline constexpr NumberList kGuidePos{"guide_pos", kGuidePosFallbacks};

// The readings of a stored text, for the readers below and their tests.
int NumberFromText(const Number &setting, std::string_view text);
bool FlagFromText(const Flag &setting, std::string_view text);
std::string TextFromText(const Text &setting, std::string_view text);
std::vector<int> NumbersFromText(const NumberList &setting, std::string_view text);
std::string NumberListText(std::span<const int> numbers);

} // namespace pv::settings

namespace pv {

// The user's value of a setting, read afresh from the settings store.
int ReadSetting(const settings::Number &setting);
bool ReadSetting(const settings::Flag &setting);
std::string ReadSetting(const settings::Text &setting);
std::vector<int> ReadSetting(const settings::NumberList &setting);
// Whether the user's store holds any text for the setting.
bool SettingIsStored(std::string_view name);

// False when the value could not be stored.
bool WriteSetting(const settings::Number &setting, int value);
bool WriteSetting(const settings::Flag &setting, bool value);
bool WriteSetting(const settings::Text &setting, std::string_view value);
bool WriteSetting(const settings::NumberList &setting, std::span<const int> numbers);

} // namespace pv
