// The packager's tool through its commands: every check rule on a small
// package made here, and init + build into a package that checks clean and
// comes out byte for byte the same twice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ini_file.hpp"
#include "packager/commands.hpp"
#include "packager/folder.hpp"
#include "packager/zip_archive.hpp"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, then writes in binary mode so that the scripts' CRLF line ends
// reach the file unchanged.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The exit code plus the captured standard output and error of one tool run.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs the tool in this process with its output captured. The context's only setup candidate is
// setupExe, which is empty by default. The build tests pass a real file here, and the built
// package's setup.exe comes out equal to it.
Outcome Qpack(const std::vector<std::string>& args, const std::string& setupExe = "") {
  qpack::Context context;
  context.setupCandidates = {setupExe};
  std::ostringstream out, err;
  const int code = qpack::RunQpack(context, args, out, err);
  return {code, out.str(), err.str()};
}

// Each test gets its own folder in the system temp folder, named after the test. Removing it
// before creating it clears anything an interrupted earlier run left behind.
class Packager : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("qpack_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A package in dir_/name: setup.exe, the script, license.txt when asked,
  // and setup.dat with the members given as name -> content.
  std::string Package(const std::string& name, const std::string& script,
                      const std::vector<std::pair<std::string, std::string>>& members,
                      bool license = true) {
    // Member contents go to numbered files under name.src, and the zip stores each under its given
    // name. A member name therefore need not be a valid file name on disk: a 1500-character name
    // or a|b.txt still goes into setup.dat.
    const fs::path pkg = dir_ / name;
    Write(pkg / "setup.exe", "MZ");
    Write(pkg / "setup.ini", script);
    if (license) Write(pkg / "license.txt", "terms");
    std::vector<qpack::ZipSource> sources;
    for (size_t i = 0; i < members.size(); ++i) {
      const fs::path src = dir_ / (name + ".src") / std::to_string(i);
      Write(src, members[i].second);
      sources.push_back({members[i].first, src.string()});
    }
    qpack::WriteZip((pkg / "setup.dat").string(), sources);
    return pkg.string();
  }

  fs::path dir_;
};

// The trailing counts are the script's line numbers, which check quotes in its report, as in
// setup.ini:14 for Name1. Each FILES value ends in one extra character that setup drops. Without
// the *, Name1 is looked up as "readme.tx" and ShortCut1=No is reported as ending in 'o'; a #
// serves as well as *. Descritpion is the key setup reads, and Description is reported as not a
// key.
const std::string kScript =
    "[MAIN]\r\n"                         // 1
    "AppName=App\r\n"                    // 2
    "InstPath=<program files>\\App\r\n"  // 3
    "DiskSpace=100000\r\n"               // 4
    "\r\n"                               // 5
    "[GROUPS]\r\n"                       // 6
    "Name0=Docs\r\n"                     // 7
    "Dir0=<application path>\\Docs\r\n"  // 8
    "[FILES]\r\n"                        // 9
    "Name0=App.exe*\r\n"                 // 10
    "Group0=Main*\r\n"                   // 11
    "ShortCut0=Yes*\r\n"                 // 12
    "Descritpion0=App*\r\n"              // 13
    "Name1=readme.txt*\r\n"              // 14
    "Group1=Docs*\r\n"                   // 15
    "ShortCut1=No*\r\n"                  // 16
    "Descritpion1=Read me*\r\n";         // 17
// 5000 plus 7 bytes make 5007 in all, the least DiskSpace that check accepts for this package, as
// the 5006 case shows.
const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"App.exe", std::string(5000, 'x')}, {"readme.txt", "read me"}};

// Replaces only the first match. A missing piece fails the test, so a case with a mistyped from
// cannot pass on the untouched script.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Each case edits kScript by replacing from with to, or keeps the script whole when from is empty.
// It packs the script with its own members and licence choice, then expects the exit code and a
// report line that begins with expected. Error cases exit with 1; warnings alone leave 0.
TEST_F(Packager, CheckFindsEachMistakeOnItsLine) {
  const Outcome good = Qpack({"check", Package("good", kScript, kMembers)});
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.out, "0 errors, 0 warnings\n");

  const std::string extra =
      "Name2=readme.txt*\r\nGroup2=Docs*\r\nShortCut2=No*\r\nDescritpion2=R*\r\n";
  // code defaults to 1 for the error cases. members and license default to the good package's, so
  // most cases change only the script.
  struct Case {
    const char* from;
    std::string to;
    std::string expected;  // one whole line of the report, up to its text
    int code = 1;
    std::vector<std::pair<std::string, std::string>> members = kMembers;
    bool license = true;
  } cases[] = {
      {"AppName=App\r\n", "", "setup.ini:1: MAIN AppName: error: missing"},
      {"AppName=App", "AppName=A/pp",
       "setup.ini:2: MAIN AppName: error: holds \\, / or a control character"},
      {"Name1=readme.txt*", "Name1=readme.txt",
       "setup.ini:14: FILES Name1: error: no member \"readme.tx\" in setup.dat: the value lacks"},
      {"ShortCut1=No*", "ShortCut1=No", "setup.ini:16: FILES ShortCut1: error: ends in 'o'"},
      {"Name1=readme.txt*\r\nGroup1=Docs*\r\nShortCut1=No*\r\nDescritpion1=Read me*\r\n",
       "Name2=readme.txt*\r\nGroup2=Docs*\r\nShortCut2=No*\r\nDescritpion2=Read me*\r\n",
       "setup.ini:14: FILES Name2: error: file 2 is never read: setup counts 2 entries"},
      {"Descritpion1=Read me*", "Description1=Read me*",
       "setup.ini:17: FILES Description1: error: not a key of [FILES]"},
      {"Group1=Docs*", "Group1=docs*", "setup.ini:15: FILES Group1: error: names no [GROUPS]"},
      {"Dir0=<application path>", "Dir0=<APPLICATION PATH>",
       "setup.ini:8: GROUPS Dir0: error: writes <application path> in capitals"},
      {"", "", "setup.ini:14: FILES Name1: error: no member \"readme.txt\"", 1, {kMembers[0]}},
      {"",
       "",
       "setup.ini:14: FILES Name1: error: no member \"readme.txt\" in setup.dat: it is there "
       "inside a folder, as \"Docs/readme.txt\"",
       1,
       {kMembers[0], {"Docs/readme.txt", "x"}}},
      {"Descritpion1=Read me*\r\n", "Descritpion1=Read me*\r\n" + extra,
       "setup.ini:18: FILES Name2: error: installs to the same file as Name1"},
      {"Name1=readme.txt*", "Name1=..\\readme.txt*",
       "setup.ini:14: FILES Name1: error: climbs out of its folder"},
      {"Name1=readme.txt*", "Name1=C:readme.txt*",
       "setup.ini:14: FILES Name1: error: names a drive or a root"},
      // A name with folders, from the member of that path.
      {"Name1=readme.txt*\r\nGroup1=Docs*",
       "Name1=Docs\\readme.txt*\r\nGroup1=Main*",
       "0 errors",
       0,
       {kMembers[0], {"Docs/readme.txt", "x"}}},
      // The tool's limit, measured with setup.dat in a download folder,
      // binds only the paced road; the system's path limit binds both.
      {"InstPath=<program files>\\App", "InstPath=<program files>\\" + std::string(92, 'a'),
       "setup.ini:14: FILES Name1: error: the unzip command line for this file takes 256"},
      {"InstPath=<program files>\\App", "InstPath=<program files>\\" + std::string(91, 'a'),
       "0 errors", 0},
      {"InstPath=<program files>\\App",
       "FastInstall=1\r\nInstPath=<program files>\\" + std::string(92, 'a'), "0 errors", 0},
      {"InstPath=<program files>\\App",
       "FastInstall=1\r\nInstPath=<program files>\\" + std::string(225, 'a'),
       "setup.ini:15: FILES Name1: error: installs to a path of 264 characters"},
      {"AppName=App", "AppName=Other",
       "setup.ini:1: MAIN Program: error: no FILES entry installs \"Other.exe\""},
      {"Group0=Main*", "Group0=Docs*", "setup.ini:1: MAIN Program: error: no FILES entry installs"},
      {"AppName=App", "AppName=Other\r\nProgram=App.exe", "0 errors", 0},
      {"AppName=App", "AppName=App\r\nProgram=bin\\app.exe",
       "setup.ini:3: MAIN Program: error: no FILES entry installs \"bin\\app.exe\""},
      {"AppName=App", "AppName=App\r\nProgram=..\\App.exe",
       "setup.ini:3: MAIN Program: error: \"..\\App.exe\" climbs out of its folder"},
      {"AppName=App", "AppName=App\r\nProgram=",
       "setup.ini:3: MAIN Program: warning: empty: the package has no program", 0},
      {"AppName=App", "AppName=App\r\nScope=users",
       "setup.ini:3: MAIN Scope: warning: \"users\" is neither user nor machine", 0},
      {"AppName=App", "AppName=App\r\nScope=User", "0 errors", 0},
      {"DiskSpace=100000", "DiskSpace=5006",
       "setup.ini:4: MAIN DiskSpace: error: 5006 is less than the 5007"},
      {"DiskSpace=100000", "DiskSpace=$FFFFFFFFFFFFFFFF0",
       "setup.ini:4: MAIN DiskSpace: error: beyond the 64-bit range"},
      {"DiskSpace=100000", "DiskSpace=lots",
       "setup.ini:4: MAIN DiskSpace: warning: not a number: setup assumes 5000000", 0},
      {"",
       "",
       "setup.dat: extra.bin: warning: no FILES entry installs this member",
       0,
       {kMembers[0], kMembers[1], {"extra.bin", ""}}},
      {"ShortCut1=No*", "ShortCut1=no*", "setup.ini:16: FILES ShortCut1: warning: reads \"no\"", 0},
      {"Name1=readme.txt*",
       "Name1=caf\xE9.txt*",
       "setup.ini: warning: holds bytes above 127 but no byte order mark",
       0,
       {kMembers[0], {"caf\xC3\xA9.txt", "x"}}},
      {"Group1=Docs*\r\n", "Group1=Docs*\r\nGroup1=Main*\r\n",
       "setup.ini:16: FILES Group1: warning: written twice: setup uses the first value, on line 15",
       0},
      {"", "", "license.txt: warning: missing", 0, kMembers, false},
      // A name longer than minizip's usual buffer.
      {"",
       "",
       "setup.dat: " + std::string(1500, 'y') + ": warning: no FILES entry installs",
       0,
       {kMembers[0], kMembers[1], {std::string(1500, 'y'), ""}}},
      // Windows reads a key without "=" as the key with no value.
      {"AppName=App\r\n", "AppName\r\nAppName=App\r\n",
       "setup.ini:2: MAIN AppName: error: missing"},
      // Paths compare as Windows resolves them.
      {"Dir0=<application path>\\Docs\r\n[FILES]\r\nName0=App.exe*\r\nGroup0=Main*",
       "Dir0=<application path>\\Docs\r\nName1=Top\r\nDir1=<application path>\\\r\n[FILES]\r\n"
       "Name0=App.exe*\r\nGroup0=Top*",
       "0 errors", 0},
      {"Dir0=<application path>\\Docs\r\n[FILES]\r\nName0=App.exe*\r\nGroup0=Main*",
       "Dir0=<application path>\\Docs\r\nName1=Top\r\nDir1=<application path>\\.\\docs\\\r\n"
       "[FILES]\r\nName0=readme.txt*\r\nGroup0=Top*",
       "setup.ini:16: FILES Name1: error: installs to the same file as Name0"},
      {"Name1=readme.txt*",
       "Name1=read[1].txt*",
       "setup.ini:14: FILES Name1: error: holds [: the unzip tool",
       1,
       {kMembers[0], {"read[1].txt", "x"}}},

      {"Name1=readme.txt*",
       "Name1=a|b.txt*",
       "setup.ini:14: FILES Name1: error: holds <, >",
       1,
       {kMembers[0], {"a|b.txt", "x"}}},
      // Any extra character will do where what remains is right.
      {"ShortCut0=Yes*", "ShortCut0=Yes#", "0 errors", 0},
      {"Name1=readme.txt*", "Name1=readme.txt#", "0 errors", 0},
  };
  // Numbers the package folders so that no two cases share files.
  int i = 0;
  for (const Case& c : cases) {
    const std::string script = *c.from ? Replace(kScript, c.from, c.to) : kScript;
    const Outcome r =
        Qpack({"check", Package("case" + std::to_string(i++), script, c.members, c.license)});
    EXPECT_EQ(r.code, c.code) << c.expected << "\n" << r.out;
    // Prepending a newline to both the report and the expected text makes the match start at the
    // beginning of a line, the first line included.
    EXPECT_NE(("\n" + r.out).find("\n" + c.expected), std::string::npos)
        << "expected: " << c.expected << "\ngot:\n"
        << r.out;
  }
}

// The same name holding [ and ] fails check in the default package. It passes once FastInstall=1
// is inserted into [MAIN], here ahead of DiskSpace.
TEST_F(Packager, APatternCharacterIsAnErrorOnlyOnThePacedRoad) {
  const std::string script = Replace(kScript, "Name1=readme.txt*", "Name1=read[1].txt*");
  const std::vector<std::pair<std::string, std::string>> members = {kMembers[0],
                                                                    {"read[1].txt", "x"}};
  EXPECT_EQ(Qpack({"check", Package("paced", script, members)}).code, 1);
  const Outcome fast =
      Qpack({"check",
             Package("fast", Replace(script, "DiskSpace", "FastInstall=1\r\nDiskSpace"), members)});
  EXPECT_EQ(fast.code, 0) << fast.out;
}

TEST_F(Packager, CheckTimeDoesNotGrowWithKeyNumbers) {
  // A key numbered in the millions (or billions) costs no more than a small
  // one: numbers are not counted through.
  const auto start = std::chrono::steady_clock::now();
  const Outcome r =
      Qpack({"check", Package("big", kScript + "Name9999999=x*\r\nGroup9999999=y*\r\n", kMembers)});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_NE(r.out.find("setup.ini:18: FILES Name9999999: error: file 9999999 is never read"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("FILES Name2: error: no file 2 to 9999998"), std::string::npos) << r.out;
}

// init writes a script for a folder, and build packs it with a setup.exe into an output folder. A
// second build over the first must give a byte-identical setup.dat.
TEST_F(Packager, InitThenBuildMakesTheSameCleanPackageTwice) {
  const fs::path app = dir_ / "Notes";
  Write(app / "Notes.exe", std::string(70000, 'n') + "MZ");
  Write(app / "Docs" / "readme.txt", "read me\r\n");
  Write(app / "Docs" / "api" / "index.html", "<html></html>");
  Write(app / "Data" / "empty.dat", "");
  Write(app / "license.txt", "terms");
  const fs::path setupExe = dir_ / "setup.exe";
  Write(setupExe, "MZ setup");

  EXPECT_EQ(Qpack({"init", app.string()}).code, 0);
  const std::string script = Slurp((app / "setup.ini").string());
  EXPECT_NE(script.find("AppName=Notes\r\n"), std::string::npos);
  // Each file is rounded up to whole 4 KiB blocks. The 70002 bytes of Notes.exe take 18 blocks (72
  // KiB), the two small files 4 KiB each and the empty one none: 80 KiB, or 81920 bytes.
  EXPECT_NE(script.find("DiskSpace=81920\r\n"), std::string::npos);  // 72 + 4 + 4 + 0 KiB
  EXPECT_NE(script.find("Program=Notes.exe\r\n"), std::string::npos);
  EXPECT_EQ(script.find("FastInstall"), std::string::npos);  // nothing beyond the paced road
  EXPECT_NE(script.find("Name2=Docs\\api\\index.html*\r\nGroup2=Main*"), std::string::npos);
  EXPECT_NE(
      script.find("Name0=Notes.exe*\r\nGroup0=Main*\r\nShortCut0=Yes*\r\nDescritpion0=Notes*"),
      std::string::npos);
  // init refuses, with code 1, a folder it has already written a script for, and names --force on
  // standard error.
  const Outcome again = Qpack({"init", app.string()});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos);

  const Outcome first =
      Qpack({"build", app.string(), "-o", (dir_ / "out1").string()}, setupExe.string());
  EXPECT_EQ(first.code, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("0 errors, 0 warnings"), std::string::npos) << first.out;
  // Other timestamps on the inputs change nothing; a build over an earlier
  // one replaces it.
  const std::string dat = Slurp((dir_ / "out1" / "setup.dat").string());
  // readme.txt's timestamp is set 1000 hours back before the second build, yet setup.dat must not
  // change by a byte.
  fs::last_write_time(app / "Docs" / "readme.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(1000));
  const Outcome second =
      Qpack({"build", app.string(), "-o", (dir_ / "out1").string()}, setupExe.string());
  EXPECT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_EQ(dat, Slurp((dir_ / "out1" / "setup.dat").string()));

  std::vector<std::string> names;
  // Members come in sorted order with / separators, each stored with method 8 (deflate) and
  // intact. setup.ini and license.txt from the folder's top are not members; license.txt lies
  // beside setup.dat instead.
  for (const qpack::ZipMember& m : qpack::ReadZip((dir_ / "out1" / "setup.dat").string())) {
    names.push_back(m.name);
    EXPECT_EQ(m.method, 8) << m.name;
    EXPECT_TRUE(m.intact) << m.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Data/empty.dat", "Docs/api/index.html",
                                             "Docs/readme.txt", "Notes.exe"}));
  EXPECT_EQ(Slurp((dir_ / "out1" / "license.txt").string()), "terms");
  EXPECT_EQ(Slurp((dir_ / "out1" / "setup.exe").string()), "MZ setup");
}

// The folder's program sits in bin, next to a foreign setup.exe and, off Windows, names that a
// Windows file system cannot hold. Each of these must draw its warning on standard error while
// init still succeeds.
TEST_F(Packager, InitTakesAnyFolderAndLeavesOutWhatSetupCannotInstall) {
  // Same names in several folders (translations), a program not named after
  // the application, names setup could not install as they are.
  const fs::path app = dir_ / "Editor";
  Write(app / "bin" / "editor.exe", "MZ");
  for (const char* lang : {"de", "fr", "pl"})
    Write(app / "locale" / lang / "LC_MESSAGES" / "editor.mo", std::string("mo ") + lang);
  Write(app / "setup.exe", "not ours");
  // Fragments init must print on standard error. The setup.exe warning is expected everywhere, the
  // rest only where those names can be created.
  std::vector<std::string> left = {"setup.exe: warning: setup keeps"};
#ifndef _WIN32  // names a Windows file system cannot hold at all
  Write(app / "Docs" / "A.txt", "one");
  Write(app / "docs" / "a.txt", "two");  // the same path on Windows
  Write(app / "ŁÓDŹ.txt", "upper");      // ŁÓDŹ and łódź: one name there
  Write(app / "łódź.txt", "lower");
  Write(app / "bad|name.txt", "x");
  // A link to a file outside the folder: init warns and keeps it out of the script, and build
  // refuses it.
  fs::create_symlink("/etc/passwd", app / "passwd");
  Write(app / "src" / "aux.c", "a device's name");
  Write(app / "B", "a file where b/ is a folder");
  Write(app / "b" / "c.txt", "c");
  Write(app / "back\\slash.txt", "a \\ in a Linux name");
  Write(app / "caf\xE9.txt", "a Latin-1 name");
  left.insert(left.end(),
              {"docs/a.txt: warning: the same path as Docs/A.txt",
               "łódź.txt: warning: the same path as ŁÓDŹ.txt", "bad|name.txt: warning: holds",
               "passwd: warning: a symbolic link (--follow-links",
               "src/aux.c: warning: has a part that Windows keeps for a device",
               "B: warning: a file where b/c.txt needs a folder",
               "back\\slash.txt: warning: holds \\", "caf\\xE9.txt: warning: is no UTF-8"});
#endif
  const Outcome init = Qpack({"init", app.string()});
  EXPECT_EQ(init.code, 0) << init.err;
  for (const std::string& warning : left)
    EXPECT_NE(init.err.find(warning), std::string::npos) << warning << "\n" << init.err;
  const std::string script = Slurp((app / "setup.ini").string());
  EXPECT_NE(script.find("AppName=Editor\r\n"), std::string::npos);
  EXPECT_NE(script.find("Program=bin\\editor.exe\r\n"), std::string::npos);
  EXPECT_NE(script.find("Name0=bin\\editor.exe*\r\nGroup0=Main*\r\nShortCut0=Yes*"),
            std::string::npos);
  EXPECT_NE(script.find("=locale\\pl\\LC_MESSAGES\\editor.mo*"), std::string::npos);
  EXPECT_EQ(script.find("passwd"), std::string::npos);
  // The warning names --follow-links, so init must take it.
  EXPECT_EQ(Qpack({"init", app.string(), "--force", "--follow-links"}).code, 0);
  Write(dir_ / "out.exe", "MZ");
#ifndef _WIN32
  // build packs nothing from outside: the link is an error there.
  const Outcome refused =
      Qpack({"build", app.string(), "-o", (dir_ / "out").string()}, (dir_ / "out.exe").string());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("passwd: error: a symbolic link"), std::string::npos) << refused.out;
  // Removing the link lets the next build go through.
  fs::remove(app / "passwd");
#endif
  const Outcome rebuilt =
      Qpack({"build", app.string(), "-o", (dir_ / "out").string()}, (dir_ / "out.exe").string());
  EXPECT_EQ(rebuilt.code, 0) << rebuilt.out << rebuilt.err;
  EXPECT_NE(rebuilt.out.find("\n0 errors"), std::string::npos) << rebuilt.out;
#ifndef _WIN32
  // On Windows there are four members, bin/editor.exe and the three .mo files. Off Windows, three
  // of the added names join them. The foreign setup.exe is not packed on either.
  EXPECT_EQ(qpack::ReadZip((dir_ / "out" / "setup.dat").string()).size(), 7u);
#else
  EXPECT_EQ(qpack::ReadZip((dir_ / "out" / "setup.dat").string()).size(), 4u);
#endif

  // Several programs: which one cannot be told, unless it is named.
  Write(app / "bin" / "helper.exe", "MZ");
  // With two programs, init still succeeds but writes Program empty. --program picks one, and
  // naming a file not in the folder fails with code 1.
  EXPECT_EQ(Qpack({"init", app.string(), "--force"}).code, 0);
  EXPECT_NE(Slurp((app / "setup.ini").string()).find("\r\nProgram=\r\n"), std::string::npos);
  EXPECT_EQ(Qpack({"init", app.string(), "--force", "--program", "bin\\helper.exe"}).code, 0);
  EXPECT_NE(Slurp((app / "setup.ini").string()).find("Program=bin\\helper.exe"), std::string::npos);
  EXPECT_EQ(Qpack({"init", app.string(), "--force", "--program", "nowhere.exe"}).code, 1);
}

// The script names a missing file and the setup.exe candidate does not exist. build must report
// both errors with code 1 and create no output folder.
TEST_F(Packager, BuildRefusesWhatItCannotPackage) {
  const fs::path app = dir_ / "App";
  Write(app / "App.exe", "MZ");
  Write(app / "setup.ini", Replace(kScript, "Name1=readme.txt*", "Name1=gone.txt*"));
  Write(app / "Docs" / "readme.txt", "x");
  const Outcome r = Qpack({"build", app.string(), "-o", (dir_ / "out").string()},
                          (dir_ / "missing.exe").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("setup.ini:14: FILES Name1: error: no file gone.txt"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("setup.exe: error: not found"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  // Usage mistakes, such as a missing -o or an unknown command, exit with 2; --help exits with 0.
  EXPECT_EQ(Qpack({"build", app.string()}).code, 2);  // no -o
  EXPECT_EQ(Qpack({"frobnicate"}).code, 2);
  EXPECT_EQ(Qpack({"check", "--help"}).code, 0);
}

// Each command answers --help on standard output with code 0 and a usage line beginning with its
// name. It answers an unknown option with code 2 and that same usage text after the complaint on
// standard error.
TEST(Commands, ShareOneParser) {
  for (const std::string command : {"init", "build", "check", "manifest", "sign"}) {
    const Outcome help = Qpack({command, "--help"});
    EXPECT_EQ(help.code, 0) << command;
    EXPECT_EQ(help.out.rfind("usage: qpack " + command + " ", 0), 0u) << help.out;
    const Outcome wrong = Qpack({command, "x", "--frobnicate"});
    EXPECT_EQ(wrong.code, 2) << command;
    EXPECT_NE(wrong.err.find("unknown option --frobnicate\n" + help.out), std::string::npos)
        << wrong.err;
  }
}

TEST(IniLines, CountAsAnEditorDoes) {
  IniFile ini("[MAIN]\r\n\r\nA=1\rB=2\n\nA=3\r\n[FILES]\n");
  EXPECT_EQ(ini.LinesOf("main", "a"), (std::vector<size_t>{3, 6}));
  EXPECT_EQ(ini.LinesOf("MAIN", "B"), (std::vector<size_t>{4}));
  EXPECT_EQ(ini.SectionLine("FILES"), 7u);
  EXPECT_EQ(ini.SectionLine("GROUPS"), 0u);
}

}  // namespace
