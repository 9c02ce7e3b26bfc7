// vmrun and vmrunw: the virtual machine gets the command line as it is.
#include "koda/files.h"
#include "launcher.h"

int main(int argc, char** argv) {
    koda::openStandardStreams();
    return bindVmMain()(argc, argv);
}
