// The clients of the maker's outside modules that this library holds (device
// query, print-server synchronisation, user-code provider, job control), put into the seam
// tables through which the common code reaches them. The library's attach
// code calls it; a test that plays the library does too, and puts the
// common defaults back with UiRemoveOutsideModules.
#pragma once

void UiInstallOutsideModules();
void UiRemoveOutsideModules();
