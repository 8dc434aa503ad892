// The command table, and the init and check commands.
#include "packager/commands.hpp"

#include <filesystem>
#include <fstream>

#include "core/name_rules.hpp"
#include "engine/setup_rec.hpp"
#include "packager/args.hpp"
#include "packager/install_names.hpp"
#include "packager/manifest.hpp"
#include "packager/package_check.hpp"
#include "packager/report.hpp"
#include "packager/safe_files.hpp"
#include "packager/script_writer.hpp"
#include "packager/sign.hpp"
#include "packager/single_file.hpp"

namespace qpack {

namespace {

// This order sets the summary lines of Usage and the order RunQpack matches names in.
const Command* const kCommands[] = {&kInitCommand, &kBuildCommand, &kCheckCommand,
                                    &kManifestCommand, &kSignCommand};

// Shown below the init usage line; these options carry no help, so the usage line lists them all.
const char* const kInitDescription =
    "Writes a starting setup script for the files under FOLDER (to FOLDER/setup.ini, or FILE):\n"
    "  AppName      NAME; else the name of the only .exe at FOLDER's top; else FOLDER's name\n"
    "  InstPath     <program files>\\AppName; FolderName AppName; OnDesktop 1\n"
    "  DiskSpace    the files' sizes, each rounded up to 4 KiB\n"
    "  Program      PATH; else the only .exe anywhere under FOLDER; else empty, with a note\n"
    "  FastInstall  1 where the paced road's unzip tool could not take some name\n"
    "  [FILES]      one per file, named by its path below FOLDER (sub\\file.txt), each value\n"
    "               ending in one extra '*', into the installation path (group Main); the\n"
    "               program first, with ShortCut Yes\n"
    "A setup.ini and license.txt at FOLDER's top are the package's own and not listed.\n"
    "Links, devices, FIFOs, sockets, unreadable files and files that setup could not install\n"
    "as named are left out, each with a warning; --follow-links lists links that lead to\n"
    "something inside FOLDER.\n"
    "An existing script is kept unless --force is given. Exit: 0 written, 1 failed, 2 usage.\n";

// Built at startup from CheckList() and kDownloadArchive, so the help shows those texts as they
// are.
const std::string kCheckDescription =
    std::string(
        "Reads the package in DIR (setup.exe, setup.ini, setup.dat, license.txt) as setup.exe\n"
        "reads it and prints one line per problem: FILE:LINE: SECTION KEY: error|warning: text.\n"
        "A single file (FILE, or the one in DIR) must hold every part as packed (their SHA-256);\n"
        "then the parts inside it are checked the same way.\n") +
    CheckList() +
    "Only regular files are read (never a FIFO or device), setup.ini up to 16 MiB, each\n"
    "member's data once; names are printed with control characters as \\xNN.\n"
    "Lengths are measured with <program files> as PATH (default \"C:\\Program Files (x86)\") and\n"
    "setup.dat at PATH (default a download folder of about a hundred characters:\n"
    "\"" +
    std::string(kDownloadArchive) +
    "\").\n"
    "Exit: 0 no errors (warnings at most), 1 errors, 2 usage.\n";

// Goes to out when help is asked for and to err after a wrong command line.
void Usage(std::ostream& os) {
  os << "usage: qpack COMMAND [ARGS]   (qpack COMMAND --help tells more)\n"
        "Makes and checks packages of the Quorvane setup program: setup.exe, setup.ini,\n"
        "setup.dat and license.txt in one directory.\n";
  for (const Command* c : kCommands) os << "  " << c->line.name << "\t" << c->summary << "\n";
}

int RunInit(const Context&, const Args& a, std::ostream& out, std::ostream& err) {
  // ParseCommandArgs has already made sure there is exactly one operand.
  const std::string folder = a.positional[0];
  const std::string target = a.Value("-o", folder + "/setup.ini");
  try {
    std::error_code ec;
    // symlink_status makes a dangling link count as existing; an error fills ec and reads as
    // absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)) && !a.Has("--force")) {
      err << Printable(target) << ": error: exists; --force replaces it\n";
      return kExitProblems;
    }
    // Runs after the --force check, so a link is refused even when replacing is allowed.
    RefuseLink(target);  // even with --force
    const FolderListing listing = ListFolder(folder, a.Has("--follow-links"));
    // Installable appends its own rejects to the listing's skipped files.
    std::vector<Skipped> skipped = listing.skipped;
    const std::vector<FolderFile> files = Installable(listing.files, skipped);
    const std::string appName = ChooseAppName(folder, files, a.Value("--name"));
    if (const std::string why = AppNameProblem(appName); !why.empty()) {
      err << Printable(appName) << ": error: " << why << "; name the application with --name\n";
      return kExitProblems;
    }
    const std::string script =
        MakeScript(appName, ChooseProgram(files, a.Value("--program")), files, skipped);
    for (const Skipped& s : skipped)
      err << Printable(folder + "/" + s.rel) << ": warning: " << s.why << ", not packed\n";
    WriteNewFile(target, script);
    // Files counted are those listed minus Installable's rejects: 10 listed, 2 skipped by the
    // listing and 5 skipped in all leaves 10 - 3 = 7.
    out << "wrote " << Printable(target) << " for " << Printable(appName) << ": "
        << listing.files.size() - (skipped.size() - listing.skipped.size())
        << " files; edit it, then: qpack build " << Printable(folder) << " -o OUTDIR\n";
    return kExitOk;
  } catch (const std::exception& e) {
    err << Printable(e.what()) << "\n";
    return kExitProblems;
  }
}

int RunCheck(const Context&, const Args& a, std::ostream& out, std::ostream& err) {
  CheckOptions options;
  // Options not given keep the CheckOptions defaults.
  options.programFiles = a.Value("--program-files", options.programFiles);
  options.archive = a.Value("--archive", options.archive);
  const std::string ca = a.Value("--ca"), target = a.positional[0];
  // Captures ca by value because the callback is called later, inside CheckPackage.
  options.verifySignature = [ca](const std::string& dir, Report& found) {
    return VerifySignatureIfAny(dir, found, ca);
  };
  std::error_code ec;
  const bool isFile = std::filesystem::is_regular_file(target, ec);
  // Either a regular file or a directory is accepted; ec swallows errors, so an unreadable path
  // also reads as no directory.
  if (!isFile && !std::filesystem::is_directory(target, ec)) {
    err << Printable(target) << ": error: no such directory\n";
    return kExitProblems;
  }
  Report report;
  // An empty result means DIR holds a plain package, checked in place.
  const std::string single = isFile ? target : FindSingleFile(target);
  if (single.empty()) {
    CheckPackage(target, options, report);
  } else {
    // The parts are checked where they are unpacked, the signature on the
    // file itself.
    const std::string name = std::filesystem::path(single).filename().string();
    try {
      NewDirectory parts((std::filesystem::temp_directory_path() / "qpack-check").string());
      UnpackSingleFile(single, parts.Path());
      // Replaces the directory check so the signature is verified on the single file, not on the
      // unpacked parts.
      options.verifySignature = [ca, single](const std::string&, Report& found) {
        return VerifyFileSignatureIfAny(single, found, ca);
      };
      CheckPackage(parts.Path(), options, report);
    } catch (const std::exception& e) {
      report.Error(name, 0, "", Printable(e.what()));
    }
  }
  out << report.Text();
  // Warnings alone still exit with kExitOk.
  return report.Count(Severity::Error) > 0 ? kExitProblems : kExitOk;
}

}  // namespace

// The summary, then the CommandLine (name, operands, options, style, description, notes), then the
// function run on success.
const Command kInitCommand = {
    "write a starting setup.ini for the files of a folder",
    {"init",
     {"FOLDER"},
     {{"--name", "NAME"}, {"--program", "PATH"}, {"-o", "FILE"}, {"--force"}, {"--follow-links"}},
     UsageStyle::Terse,
     kInitDescription,
     nullptr},
    RunInit};

const Command kCheckCommand = {
    "report what would break an installation of a package",
    {"check",
     {"DIR|FILE"},
     {{"--program-files", "PATH"}, {"--archive", "PATH"}, {"--ca", "FILE"}},
     UsageStyle::Terse,
     kCheckDescription,
     nullptr},
    RunCheck};

int RunQpack(const Context& context, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  // No arguments at all is a usage error, with the command list written to err.
  if (args.empty()) {
    Usage(err);
    return kExitUsage;
  }
  // Only the first argument is checked here; "qpack init --help" reaches the command's own parser.
  if (args[0] == "--help" || args[0] == "help") {
    Usage(out);
    return kExitOk;
  }
  for (const Command* c : kCommands) {
    if (args[0] != c->line.name) continue;
    Args parsed;
    // When parsing says stop, its code is the exit: 0 after printed help, 2 after an error.
    if (int code = 0;
        !ParseCommandArgs(c->line, {args.begin() + 1, args.end()}, out, err, parsed, code))
      return code;
    return c->run(context, parsed, out, err);
  }
  err << "qpack: unknown command " << args[0] << "\n";
  Usage(err);
  return kExitUsage;
}

}  // namespace qpack
