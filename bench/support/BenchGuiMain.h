#pragma once
// The main of the benchmarks that show the console's windows.

namespace benchsupport {

// Makes the application object (offscreen unless QT_QPA_PLATFORM says
// otherwise), loads the remoting module and the English texts, and runs the
// benchmarks the command line selects. The process's exit code.
int RunGuiBenchmarks(int argc, char** argv);

} // namespace benchsupport
