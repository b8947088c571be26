/*
 * Program entry: passes the command-line arguments to runKolva and exits with its result.
 */
#include "kolva/app/run.h"

int main(int argc, char** argv) {
    return kolva::runKolva(argc, argv);
}
