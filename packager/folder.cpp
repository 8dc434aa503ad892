// Listing the folder a package is made from.
#include "packager/folder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "packager/safe_files.hpp"

namespace fs = std::filesystem;

namespace qpack {

namespace {

// Gives the reason text for an entry that Directory finds to be neither a directory nor a regular
// file. Block and character devices share one text, and every type not named here falls to "not a
// regular file".
const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::symlink:
      return "a symbolic link";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "not a regular file";
  }
}

// A walk over the folder by hand, so that each entry that cannot be read
// is named instead of ending the walk. Links are followed only when asked,
// and only where they lead to something inside the folder.
struct Walk {
  // Kept as the caller gave it, so that each rel is built with lexically_relative and reads the
  // way the caller named the folder, even when it was reached through a link.
  fs::path root;    // as given: names are relative to it
  // Inside compares link targets with this canonical form. Directory also extends it to get each
  // real subfolder's canonical path for visited.
  fs::path inside;  // its canonical form, for where links lead
  bool followLinks;
  // A directory's canonical path is added before its entries are read. A link that leads back to
  // an ancestor, or to a folder already listed, is then skipped instead of being walked again or
  // forever.
  std::vector<fs::path> visited;  // canonical directories, against loops
  FolderListing out;

  // Entries are appended in walk order. ListFolder sorts the list afterwards, so the order here
  // does not matter.
  void Skip(const std::string& rel, const std::string& why) { out.skipped.push_back({rel, why}); }

  // Only top-level files match these two names, because rel is relative to the root:
  // "sub/setup.ini" is still listed. The file is opened as well as sized, since file_size can
  // succeed on a file that cannot be opened. A failed open is reported as permission denied.
  void File(const fs::path& path, const std::string& rel) {
    if (rel == "setup.ini" || rel == "license.txt") return;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec && !std::ifstream(path, std::ios::binary))
      ec = std::make_error_code(std::errc::permission_denied);
    if (ec)
      Skip(rel, "cannot be read (" + ec.message() + ")");
    else
      out.files.push_back({rel, static_cast<uint64_t>(size)});
  }

  // Compares path components, not characters. With inside /w/pkg, /w/pkg/sub/a matches through all
  // of inside's components and gives true. /w/pkgx fails at "pkgx" versus "pkg" and gives false.
  bool Inside(const fs::path& canonical) const {
    const auto [end, _] =
        std::mismatch(inside.begin(), inside.end(), canonical.begin(), canonical.end());
    return end == inside.end();
  }

  // canonical resolves the whole chain of links. Its error is tested only after followLinks, so an
  // unfollowed link is always reported as a link. A followed directory is walked under the link's
  // own path, so names below it use the link's name, while its canonical target goes into visited.
  void Link(const fs::path& path, const std::string& rel) {
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    if (!followLinks)
      Skip(rel, "a symbolic link (--follow-links packs links that stay inside the folder)");
    else if (ec || !Inside(target))
      Skip(rel, "a symbolic link that leads out of the folder (or nowhere)");
    else if (fs::is_directory(target, ec))
      Directory(path, target);
    else if (fs::is_regular_file(target, ec))
      File(path, rel);
    else
      Skip(rel, "a symbolic link to what is not a regular file");
  }

  // here is the name used in messages about this directory; for the root it is ".". The visited
  // test runs before anything is read, so a second route to the same directory ends here.
  void Directory(const fs::path& dir, const fs::path& canonical) {
    const std::string here = dir.lexically_relative(root).generic_string();
    if (std::find(visited.begin(), visited.end(), canonical) != visited.end()) {
      Skip(here, "a link back to a folder already listed");
      return;
    }
    visited.push_back(canonical);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
      Skip(here, "cannot be read (" + ec.message() + ")");
      return;
    }
    // A failed increment ends the listing of this directory only. Entries already handled stay in
    // the listing, and the walk goes on in the parent.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) {
        Skip(here, "cannot be read to its end (" + ec.message() + ")");
        return;
      }
      const fs::path& path = it->path();
      const std::string rel = path.lexically_relative(root).generic_string();
      // symlink_status does not follow a link, so a link is seen as a link and goes to Link, which
      // applies the followLinks and inside rules.
      const fs::file_status status = it->symlink_status(ec);
#ifdef _WIN32
      // Its narrow names are ANSI, which would bend what is not ASCII.
      const std::wstring wide = path.filename().wstring();
      // Any UTF-16 unit above 0x7F counts, so every non-ASCII character, including each half of a
      // surrogate pair, makes the entry skipped.
      if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return c > 0x7F; })) {
        Skip(rel, "not ASCII, which the Windows build of qpack cannot carry (use qpack on Linux)");
        continue;
      }
#endif
      // An error from symlink_status is reported only here, after the Windows name test, so a
      // non-ASCII entry is always skipped for its name first.
      if (ec)
        Skip(rel, "cannot be read (" + ec.message() + ")");
      else if (status.type() == fs::file_type::directory)
        Directory(path, canonical / path.filename());
      else if (status.type() == fs::file_type::symlink)
        Link(path, rel);
      else if (status.type() != fs::file_type::regular)
        Skip(rel, KindOf(status.type()));
      else
        File(path, rel);
    }
  }
};

}  // namespace

// is_directory follows a link and reports a failure through ec as false, so a missing or
// unreachable folder throws here before any walking starts.
FolderListing ListFolder(const std::string& folder, bool followLinks) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw std::runtime_error(folder + ": no such folder");
  Walk walk{fs::path(folder), fs::canonical(folder, ec), followLinks, {}, {}};
  walk.Directory(walk.root, walk.inside);
  // Both lists are sorted by rel using std::string's byte order, which is independent of locale.
  // This is why two machines list the same folder alike.
  FolderListing listing = std::move(walk.out);
  std::sort(listing.files.begin(), listing.files.end(),
            [](const FolderFile& a, const FolderFile& b) { return a.rel < b.rel; });
  std::sort(listing.skipped.begin(), listing.skipped.end(),
            [](const Skipped& a, const Skipped& b) { return a.rel < b.rel; });
  return listing;
}

// "sub/dir/a.txt" becomes "sub\dir\a.txt". Names with no "/" come back unchanged.
std::string Backslashed(std::string rel) {
  std::replace(rel.begin(), rel.end(), '/', '\\');
  return rel;
}

// "a/b/c.txt" gives "c.txt". A name with no "/" is returned whole.
std::string BaseName(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// "a/b/c.txt" gives "a/b". "c.txt" gives the empty string, which stands for the top of the folder.
std::string ParentOf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// Sizes are compared first, and an error on either file gives false. The files are then read in 64
// KiB chunks. A different byte count or different bytes in a chunk gives false. Both reads
// returning zero together means both ended equal, so the result is true.
bool SameContent(const std::string& pathA, const std::string& pathB) {
  std::error_code ea, eb;
  if (fs::file_size(pathA, ea) != fs::file_size(pathB, eb) || ea || eb) return false;
  const FileStream a = OpenRegularFile(pathA), b = OpenRegularFile(pathB);
  std::vector<char> x(1 << 16), y(1 << 16);
  for (;;) {
    const size_t n = std::fread(x.data(), 1, x.size(), a.get());
    if (std::fread(y.data(), 1, y.size(), b.get()) != n ||
        !std::equal(x.begin(), x.begin() + n, y.begin()))
      return false;
    if (n == 0) return true;
  }
}

// Follows links. Any error, such as a missing path, gives false instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace qpack
