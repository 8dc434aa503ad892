// Names the world outside knows the program by: tools and scripts find its
// windows by class name, and the stored-file components load their data by
// resource name (resources/setup.rc gives the resources these names). They
// never change; code and tests take them from here.
#pragma once

namespace fixed_names {

inline constexpr char kMainWindowClass[] = "TForm1";
inline constexpr char kLicenceWindowClass[] = "TForm2";
inline constexpr char kUninstallPanelClass[] = "TUninstPanel";
inline constexpr char kPanelButtonClass[] = "TPanelButton";
inline constexpr char kUnzipToolResource[] = "FILESOURCE1";
inline constexpr char kUninstallBitmapResource[] = "IMGZIP3";
inline constexpr wchar_t kIconResource[] = L"MAINICON";

}  // namespace fixed_names
