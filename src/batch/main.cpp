// durnix-batch: the metrical symmetry of many cells from crystallographers' files.
#include "batch/program.h"

int main(int argc, char** argv) { return durnix::batch::runBatch(argc, argv); }
