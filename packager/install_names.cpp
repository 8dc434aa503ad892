// Name rules of installed files.
#include "packager/install_names.hpp"

#include "core/name_rules.hpp"

namespace qpack {

// Returns the empty string for an acceptable name, otherwise the reason. A name with folders is
// judged by RelativePath's message. A bare name is tested for ".", "..", device names and
// characters Windows forbids. The "[" rule below then applies to both kinds of name.
std::string NameProblem(const std::string& name, bool toolRoad) {
  std::string why;
  if (HasFolderPart(name)) {
    if (RelativePath(name, &why).empty()) return why + ": setup refuses to install it";
  } else if (name == "." || name == "..") {
    return "is no file name: setup fails to install it";
  } else if (IsDeviceName(name)) {
    return "is a name Windows keeps for a device (such as CON or AUX): setup fails to install it";
  } else {
    for (const char c : name)
      if (IsForbiddenInNames(static_cast<unsigned char>(c)))
        return "holds <, >, \", |, ?, * or a control character, which Windows allows in no file "
               "name";
  }
  // Applies only when toolRoad is set, so callers that do not use that road accept "[" in names.
  if (toolRoad && name.find('[') != std::string::npos)
    return "holds [: the unzip tool of the paced road reads the name as a pattern (\"[1]\" stands "
           "for \"1\") and fails to install it; FastInstall=1 installs it";
  return "";
}

}  // namespace qpack
