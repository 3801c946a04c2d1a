#pragma once

// What the Help menu opens besides the two documents of the program folder
// (platform/ProgramNames.h names them): the maker's web pages. The built-in
// web addresses stand on the reserved example domain until the product has a
// site of its own; every one of them is here.
namespace pv {

// Told when a document is not where it should be; %1 is its path.
inline constexpr char kMissingDocumentMessage[] =
    "The document \"%1\" is missing from the program folder. Installing Plotvane again puts it back.";

// Help > Contact Support and Help > Reelwick...
inline constexpr char kSupportPageAddress[] = "https://www.plotvane.example/support/";
inline constexpr char kReelwickSiteAddress[] = "https://www.plotvane.example/reelwick/";

// The update check: the text that holds the newest build number, its test
// variant (asked while Shift is held) and the page that offers the download.
// The machine's settings may name others.
inline constexpr char kUpdateInfoAddress[] = "https://www.plotvane.example/update/build.txt";
inline constexpr char kUpdateInfoTestAddress[] = "https://www.plotvane.example/update/build-test.txt";
inline constexpr char kDownloadPageAddress[] = "https://www.plotvane.example/download/";

} // namespace pv
