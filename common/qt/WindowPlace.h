#pragma once

#include "common/Settings.h"

#include <QRect>

#include <string>

class QWidget;

// A window's place as the settings keep it ("pos", "guide_pos"): the Top,
// Left, Height and Width of its outer frame, each followed by ",". What is
// stored at a close is what the next showing restores, so a window reopens
// where it was closed.
namespace pv {

// The frame the setting holds, or `fallback` when it holds nothing.
QRect StoredFrame(const settings::NumberList &setting, const QRect &fallback);

// The setting's text for the window as it stands: its frame; the available
// area of its screen when it is maximised (the next start shows it there, not
// maximised); nothing when it is minimised (the next start takes the default).
std::string FrameSettingText(const QWidget &window);

// Writes that text; false when it could not be stored.
bool StoreFrame(const settings::NumberList &setting, const QWidget &window);

} // namespace pv
