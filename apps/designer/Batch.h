// The design host's batch mode: everything it does is given on the command
// line, and it ends when that is done.
#pragma once

namespace designer {

// Runs the batch mode on the program's arguments; the result is the
// program's exit status (0 done, 1 failed, 2 a wrong command line).
int RunBatch(int argc, char** argv);

}  // namespace designer
