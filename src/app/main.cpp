/*
 * Passes the process arguments on and returns the result as exit status.
 */
#include "app/halvoren32.h"

int main(int argc, char** argv) { return halvoren::app::RunHalvoren32(argc, argv); }
