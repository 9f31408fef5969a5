// The ZOR Editor.

#include "startup.h"

int main(int argc, char *argv[])
{
    return zorMain(argc, argv);
}
