// For measuring start-up from outside the program: when DRAVIK_FIRST_FRAME_MARK is set, the moment a window's first
// frame has reached the display is written to standard error as "first-frame <steady clock in ns>". Without the
// variable nothing is watched.
#pragma once

class QWidget;

namespace dravik::engine {

inline constexpr char kFirstFrameMarkVariable[] = "DRAVIK_FIRST_FRAME_MARK";

void markFirstFrame(QWidget &window);

} // namespace dravik::engine
