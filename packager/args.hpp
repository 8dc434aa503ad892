// Command-line arguments of the commands: positional ones, options that
// take a value ("-o DIR", "--name=X") and options that stand alone, and the
// help each command's declaration gives. Portable.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qpack {

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  std::string Value(const std::string& option, const std::string& def = "") const {
    const auto it = values.find(option);
    return it == values.end() ? def : it->second;
  }
};

// One option of a command: with a value name it takes a value, without
// one it is a flag.
struct Option {
  const char* name;
  const char* value = nullptr;  // "FILE"
  // Its line in the option list, continued on further lines after '\n'.
  const char* help = nullptr;
  bool required = false;        // its value must not be empty
  const char* shown = nullptr;  // the value as the usage line shows it, when not `value`
};

// How a command meets a wrong command line. Terse: "qpack: " and the
// error, or the help alone for a wrong number of operands or a missing
// option; --help counts once the rest has parsed. Explained (the commands
// on one package directory): "qpack NAME: " and what is wrong; --help or
// -h anywhere wins.
enum class UsageStyle { Terse, Explained };

// What a command takes, once: the usage line, the option list and the
// parser all come from it.
struct CommandLine {
  const char* name;
  std::vector<const char*> operands;  // "FOLDER", one word each
  std::vector<Option> options;
  UsageStyle style;
  std::string description;  // below the usage line
  const char* notes;        // below the option list, if the options carry help
};

// False with error set for an unknown option or one that lacks its value.
// "--help" is always known.
bool ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions, Args& out, std::string& error);

std::string HelpText(const CommandLine& line);

// False when the command should not go on, with code set and its help
// (asked for, exit 0) or the error and its help (exit 2) printed.
bool ParseCommandArgs(const CommandLine& line, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err, Args& parsed, int& code);

}  // namespace qpack
