// The manifest command: the three files of a multi-file manifest for the
// Windows package manager (schema 1.10.0) that install a package with
// setup.exe's unattended switches; the command is qpack::kManifestCommand.
// Portable.
#pragma once

#include <string>

// Empty when id fits the package manager's identifier rule (2 to 8 parts
// joined by dots, each 1 to 32 characters, none of \ / : * ? " < > | or
// blanks or control characters, 128 at most); otherwise why not.
std::string PackageIdentifierProblem(const std::string& id);
