// Process entry of Pictavo.
#include "Tovi/ToviMain.h"

int main(int argc, char** argv) { return tovi::ToviMain::main(argc, argv); }
