// The placement the Win32 window keeps in the registry, read and cleared from outside as a test does.
#pragma once

#include <string>

namespace sorvik::test {

// One value of the window's placement key (e.g. L"NormPos") as text; "<none>" when it is not there.
std::string PlacementValue(const wchar_t* name);

// Removes the window's placement key, so the next start finds no stored placement.
void ForgetPlacement();

}  // namespace sorvik::test
