// The directories a site writes in: the current directory (the site directory), the directory
// of stat.dat and the directory of each drive, each wherever its own links lead (a drive may be
// a mounted share reached through a link). A file named inside them that a symbolic link, its
// own or a folder's on the way, takes out of all of them is refused before anything is
// written, so no tape, tab, table file, stat.dat or operator file is ever written through a
// link to a file elsewhere on the machine. A link that leads to another place inside the site
// is followed, and a file named by a Linux path outside the site is where it says.
#ifndef VELP_SHARED_IO_SITE_BOUNDS_H_
#define VELP_SHARED_IO_SITE_BOUNDS_H_

#include <string>

namespace velp {

// Where a write to the file at the Linux path `path` (as TranslatePath gives it) lands: the
// absolute path with every symbolic link resolved; for a file not there yet, the place its
// creation would make it. Throws Error 75 naming `path` and where it leads ("PROD/tab12.chk
// (a link out of the site, to /srv/other/tab12.chk)") when `path` is named inside the
// installed site's directories and a link takes it out of all of them.
std::string SiteWriteTarget(const std::string& path);

// Whether the file at the Linux path `path`, wherever its links lead, lies inside the installed
// site's directories. Throws Error for a link that cannot be read.
bool InsideSite(const std::string& path);

// Whether the file open as `fd` is the file at `target` (as SiteWriteTarget gave it), so a
// link put in its place between the check and the open is caught.
bool IsFileAt(int fd, const std::string& target);

}  // namespace velp

#endif  // VELP_SHARED_IO_SITE_BOUNDS_H_
