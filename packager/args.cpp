// Parsing the commands' arguments.
#include "packager/args.hpp"

#include <algorithm>
#include <cstring>

namespace qpack {

// Each argument is positional, "name=value" or "name value" for a value option, or a bare flag; a
// repeated value option keeps its last value and a repeated flag counts once.
bool ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions, Args& out, std::string& error) {
  auto known = [](const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  // A value with a line break would write keys of its own into a script
  // or a manifest; no option needs a control character.
  for (const std::string& a : args)
    if (std::any_of(a.begin(), a.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      error = "an argument holds a line break or another control character";
      return false;
    }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" or any word not starting with '-' is positional.
    if (a.size() < 2 || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    // Only the first '=' splits, so "--name=a=b" gives "a=b".
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (known(valueOptions, name)) {
      if (eq != std::string::npos) {
        out.values[name] = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value whatever it looks like: "-o --force" sets -o to
        // "--force".
        out.values[name] = args[++i];
      } else {
        error = "option " + name + " needs a value";
        return false;
      }
    } else if (eq == std::string::npos && (a == "--help" || known(flagOptions, a))) {
      out.flags.insert(a);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

namespace {

// Usage lines wrap before this many characters, under the first operand.
constexpr size_t kWidth = 90;

// Options that carry help are listed below the description, and the usage
// line shows only the required ones.
bool Listed(const CommandLine& line) {
  return std::any_of(line.options.begin(), line.options.end(),
                     [](const Option& o) { return o.help != nullptr; });
}

// Operands come first, then options; when any option has help, only required options appear and
// "[options]" stands for the rest.
std::string UsageLine(const CommandLine& line) {
  const std::string head = std::string("usage: qpack ") + line.name + " ";
  const bool listed = Listed(line);
  std::vector<std::string> words(line.operands.begin(), line.operands.end());
  for (const Option& o : line.options) {
    if (listed && !o.required) continue;
    std::string word = o.name;
    if (o.value) word += std::string(" ") + (o.shown ? o.shown : o.value);
    words.push_back(o.required ? word : "[" + word + "]");
  }
  if (listed) words.push_back("[options]");
  std::string text = head;
  size_t column = head.size();
  for (size_t i = 0; i < words.size(); ++i) {
    // A word that would pass kWidth starts a new line indented by the head's length, 18 spaces for
    // "usage: qpack init ".
    if (i > 0 && column + 1 + words[i].size() > kWidth) {
      text += "\n" + std::string(head.size(), ' ');
      column = head.size();
    } else if (i > 0) {
      text += " ";
      ++column;
    }
    text += words[i];
    column += words[i].size();
  }
  return text + "\n";
}

// "  --key FILE  its help", the helps in one column.
std::string OptionList(const std::vector<Option>& options) {
  // The widest "name value" plus 4 is the help column: for "--key FILE" (10), width 14 and "
  // --key FILE" (12) is padded with 2 spaces.
  size_t width = 0;
  for (const Option& o : options)
    width = std::max(width, std::string(o.name).size() + (o.value ? 1 + std::strlen(o.value) : 0));
  width += 4;
  std::string text;
  for (const Option& o : options) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    std::string help = o.help ? o.help : "";
    // Every continuation line is indented by width spaces so it lines up under the help column;
    // the step skips the spaces just inserted.
    for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += width + 1)
      help.insert(at + 1, width, ' ');
    text += left + std::string(width - left.size(), ' ') + help + "\n";
  }
  return text;
}

}  // namespace

std::string HelpText(const CommandLine& line) {
  // The description follows the usage line, then the option list when options carry help, then the
  // notes.
  std::string text = UsageLine(line) + line.description;
  if (Listed(line)) text += "\n" + OptionList(line.options);
  if (line.notes) text += std::string("\n") + line.notes;
  return text;
}

bool ParseCommandArgs(const CommandLine& line, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err, Args& parsed, int& code) {
  // Built first, since every outcome except success prints it.
  const std::string help = HelpText(line);
  const bool explained = line.style == UsageStyle::Explained;
  // An empty error prints the help alone; every wrong line exits with 2.
  const auto wrong = [&](const std::string& error) {
    if (!error.empty())
      err << "qpack" << (explained ? std::string(" ") + line.name : "") << ": " << error << "\n";
    err << help;
    code = 2;
    return false;
  };
  // Explained commands scan the raw arguments, so --help or -h wins even in an otherwise wrong
  // line, or as another option's value.
  if (explained)
    for (const std::string& a : args)
      if (a == "--help" || a == "-h") {
        out << help;
        code = 0;
        return false;
      }
  std::vector<std::string> valueOptions, flagOptions, required;
  for (const Option& o : line.options) {
    (o.value ? valueOptions : flagOptions).push_back(o.name);
    if (o.required) required.push_back(o.name);
  }
  if (std::string error; !ParseArgs(args, valueOptions, flagOptions, parsed, error))
    return wrong(error);
  // Terse commands honour --help only once the whole line has parsed.
  if (parsed.Has("--help")) {
    out << help;
    code = 0;
    return false;
  }
  const size_t operands = line.operands.size();
  // The operand count must match exactly; the Explained messages speak of a package directory.
  if (parsed.positional.size() != operands) {
    if (!explained) return wrong("");
    if (parsed.positional.size() < operands) return wrong("no package directory given");
    return wrong("more than one directory: " + parsed.positional[operands]);
  }
  for (const std::string& name : required)
    if (parsed.Value(name).empty()) {
      if (!explained) return wrong("");
      std::string names;
      for (const std::string& r : required) names += (names.empty() ? "" : " and ") + r;
      return wrong(names + (required.size() > 1 ? " are required" : " is required"));
    }
  return true;
}

}  // namespace qpack
