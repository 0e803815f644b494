// The design-time host. Today it has its batch mode only (Batch.h).
#include "apps/designer/Batch.h"

int main(int argc, char** argv) { return designer::RunBatch(argc, argv); }
