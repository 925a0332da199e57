// `velpsite new DIR [--name "BAR NAME"]`: a complete site in a new directory, made from the
// site template: its screen images, screen library and table file, a Setup.Var with the bar's
// name, the products of the template's example page (the CSV to edit and the files built from
// it), an operator file holding one manager, and the first day's stat.dat, tape and tab files.
//
// The template is share/velp/site-template beside the program's bin/ folder (the build tree
// and an installed or unpacked package alike), then /usr/share/velp/site-template.
#ifndef VELP_SITETOOLS_NEW_SITE_H_
#define VELP_SITETOOLS_NEW_SITE_H_

#include <cstddef>

#include "sitetools/commands.h"

namespace velp::sitetools {

inline constexpr char kTemplateFromBin[] = "../share/velp/site-template";
inline constexpr char kInstalledTemplate[] = "/usr/share/velp/site-template";
// The manager a new site gets: operator 1, access level 1.
inline constexpr char kManagerName[] = "Manager";
// The longest bar name the setup parser takes without a warning.
inline constexpr size_t kMaxBarName = 39;

int RunNew(const Args& args);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_NEW_SITE_H_
