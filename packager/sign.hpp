// The sign command: Authenticode signature of setup.exe (or of the single
// setup file) through osslsigncode (the command is qpack::kSignCommand),
// and the check of a signature that a package carries. Portable.
#pragma once

#include <string>
#include <vector>

#include "packager/report.hpp"

// True when the Windows program at path carries an Authenticode signature
// (its certificate table is not empty); false for unsigned or non-programs.
bool HasAuthenticodeSignature(const std::string& path);

// For check: when DIR/setup.exe is signed, verifies the signature with
// "osslsigncode verify" against caFile (default: the tool's own, the
// system's CA bundle) and adds its problems to report, named by the
// program's path: an error, or a warning when osslsigncode is missing.
// False only when a signature is present and does not verify.
bool VerifySignatureIfAny(const std::string& packageDir, qpack::Report& report,
                          const std::string& caFile = "");
// The same for one program file (a single setup file).
bool VerifyFileSignatureIfAny(const std::string& exe, qpack::Report& report,
                              const std::string& caFile = "");
