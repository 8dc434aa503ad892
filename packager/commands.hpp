// qpack's commands, each declared once (what it takes, its help, its
// function), and the dispatcher that main calls. Portable.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "packager/args.hpp"

namespace qpack {

// What a command may need to know about the tool itself.
struct Context {
  // Where to look for the setup.exe to ship when --setup is not given.
  std::vector<std::string> setupCandidates;
};

using CommandFunction = int (*)(const Context&, const Args& args, std::ostream& out,
                                std::ostream& err);

struct Command {
  const char* summary;
  CommandLine line;
  CommandFunction run;  // given its parsed arguments
};

// Exit codes: 0 done (warnings at most), 1 errors found or the job failed,
// 2 bad command line.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

// args are everything after the program's name.
int RunQpack(const Context& context, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

// The commands, each in the file of its work.
extern const Command kInitCommand;
extern const Command kBuildCommand;
extern const Command kCheckCommand;
extern const Command kManifestCommand;
extern const Command kSignCommand;

}  // namespace qpack
