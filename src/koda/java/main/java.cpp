// vmrun and vmrunw: the virtual machine gets the command line as it is.
#include "launcher.h"

int main(int argc, char** argv) { return bindVmMain()(argc, argv); }
