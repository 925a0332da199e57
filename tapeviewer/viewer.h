// The register tape viewer: the screen image, the tape prompt, and the key loop that pages
// through the tape nine records at a time. It only reads: the tape is opened read-only for the
// test and for every page, and no other file is opened.
#ifndef VELP_TAPEVIEWER_VIEWER_H_
#define VELP_TAPEVIEWER_VIEWER_H_

#include <span>
#include <string>

#include "shared/base/errors.h"
#include "shared/screen/console.h"
#include "shared/screen/key_table.h"
#include "tapeviewer/tape_page.h"

namespace velp::tapeviewer {

inline constexpr char kScreenImage[] = "VELPTPRT.SCR";

enum class ViewerOutcome { kIdle, kEnd };

struct ViewerState {
  Console& console;
  std::string tape;  // the file name, ".TAP" included
  long top = 1;
  double record_count = 0;
  RecordWindow window;
};

// Loads the page at `st.top` from the tape and shows it. Throws Error.
void ShowTop(ViewerState& st);

// The keys while a tape is shown: PgDn, PgUp and Esc; every other key is read and ignored.
std::span<const KeyRule<ViewerState, ViewerOutcome>> ViewerKeys();

// The whole run on `console`: clears the screen, loads VELPTPRT.SCR, asks for the tape and
// pages through it until Esc (or until no name is typed), then leaves the screen cleared.
// Throws Error for a missing screen image and for a failure once the tape is shown.
void RunViewer(Console& console);

// What a failure leaves on screen: the screen cleared and, on row 25, "General Error # " with
// the number as a number is printed (" 53 "), the file and the meaning.
void ShowGeneralError(Console& console, const Error& error);

}  // namespace velp::tapeviewer

#endif  // VELP_TAPEVIEWER_VIEWER_H_
