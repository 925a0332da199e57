// Screen images made in a test: a screen of the model written out as a .scr file holds it.
#ifndef VELP_TESTS_SUPPORT_SCREEN_IMAGE_H_
#define VELP_TESTS_SUPPORT_SCREEN_IMAGE_H_

#include <string>

#include "shared/screen/screen.h"

namespace velp {

// The bytes of a .scr file holding `screen`: the 7-byte header (0xFD, segment B800h, offset 0,
// length 4000) and the 4000 bytes of the screen.
std::string EncodeScreenImage(const Screen& screen);

}  // namespace velp

#endif  // VELP_TESTS_SUPPORT_SCREEN_IMAGE_H_
