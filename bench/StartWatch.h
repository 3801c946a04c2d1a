#pragma once

#include <functional>

class QWidget;

// What a started program reports to the start-up bench over standard output,
// a line each: "painted" at the first paint of its window, then, once `ready`
// holds (polled every millisecond), "ready" and its peak memory in KiB by then;
// the program then ends at once. The bare window and the main program report through this same code, so
// neither pays for a watch the other does not.
namespace pv::bench {

void ReportStart(QWidget *window, std::function<bool()> ready);

// The process's own peak memory in KiB: VmHWM starts afresh with the program,
// where getrusage's figure would carry over the parent's from before the exec.
long PeakKilobytes();
// ... and what it holds now.
long ResidentKilobytes();

} // namespace pv::bench
